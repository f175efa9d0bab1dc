#!/usr/bin/env bash
# The progress window of a long write, as a user meets it: on a virtual X
# server with a window manager (openbox), the real program, pinned to one
# core, writes about 300 MB of components over an existing style file, and
# real input through xdotool stops the write: a click on Cancel, Escape,
# Space and Enter on the focused Cancel button, and the window's close
# request (Alt+F4, which openbox turns into WM_DELETE_WINDOW). Each run checks that
#   - the progress window is framed by the window manager, is a child of the
#     main dialog (WM_TRANSIENT_FOR) and is centred over it;
#   - the write stops within half a second of the input;
#   - the old style file keeps its bytes and nothing is left beside it or in
#     the temporary folder;
#   - the main dialog still runs, and Escape then ends the program.
#
#   progress-e2e-xvfb.sh TESSALY TESSALY_STYLE SOURCE_DIR [SCREENSHOT.png]
#
# First, a message box shown at start-up (a file named on the command line
# that cannot be opened) must be framed and centred over the dialog too.
#
# Exits 77 (skipped) without xvfb-run, xdotool, xprop or openbox.
set -u
exe="$1" tool="$2" src="$3" shot="${4:-}"
for need in openbox xprop taskset; do
  if ! command -v "$need" >/dev/null; then
    echo "$need missing: skipped"
    exit 77
  fi
done
E2E_SECONDS=200
# shellcheck source=e2e-session.sh
source "$(dirname "$0")/e2e-session.sh"

now_ms() { date +%s%3N; }

# The window manager: the desktop frames and places the windows.
start_openbox

# 300 MB of components: one 100 MB file of random bytes (nothing to
# compress, so deflate is slow) named by three fields.
mkdir -p "$work/big"
head -c 100M /dev/urandom >"$work/big/noise.bin"
cat >"$work/big/big.json" <<EOF
{
  "description": "A large style",
  "creator": "progress e2e",
  "bitmap": "noise.bin",
  "largeAvi": "noise.bin",
  "smallAvi": "noise.bin"
}
EOF
old="$work/out/old.style"
"$tool" compile "$src/examples/sample/sample.json" -o "$old" || fail "tessaly-style failed"
old_sum=$(sha256sum <"$old")
# The save dialog opens in the remembered folder, so only the file's name is
# typed: a long path typed on a busy machine can lose keys to the dialog's
# completion list, and the write would go elsewhere.
mkdir -p "$work/config/Corvane"
printf '[1.0]\nSettings\\StyleDir=%s/\n' "$work/out" >"$work/config/Corvane/Tessaly.conf"

# The geometry of window $1 as "X Y WIDTH HEIGHT" (the client area, in
# screen pixels).
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}

# Checks that window $2 is framed by the window manager, belongs to the
# main dialog $3 (WM_TRANSIENT_FOR) and is centred over it; $1 names the
# case.
check_placed() {
  local how="$1" box="$2" wid="$3" extents="" n
  # The window manager has framed it once it sets the frame's extents.
  for ((n = 0; n < 100; n++)); do
    extents=$(xprop -id "$box" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '= .*')
    [ -n "$extents" ] && break
    sleep 0.02
  done
  [ -n "$extents" ] || fail "$how: the window is not framed"
  local owner
  owner=$(xprop -id "$box" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')
  [ -n "$owner" ] && [ "$((owner))" = "$wid" ] ||
    fail "$how: the window belongs to ${owner:-nothing}, not the dialog $wid"
  local px py pw ph dx dy dw dh
  read -r px py pw ph < <(geometry "$box")
  read -r dx dy dw dh < <(geometry "$wid")
  local offx=$(((px + pw / 2) - (dx + dw / 2))) offy=$(((py + ph / 2) - (dy + dh / 2)))
  echo "$how: window ${pw}x${ph}+${px}+${py} framed ($extents), dialog ${dw}x${dh}+${dx}+${dy}, centre off by $offx,$offy"
  [ "${offx#-}" -le 4 ] && [ "${offy#-}" -le 4 ] || fail "$how: the window is not centred over the dialog"
}

# A file named on the command line that cannot be opened: the message box
# stands over the dialog, which keeps running.
"$exe" "$work/missing.json" &
pid=$!
box=$(window '^tessaly$') || fail "start-up: no message box"
wid=$(window '^Corvane Style File Compiler') || fail "start-up: no main window"
check_placed start-up "$box" "$wid"
xdotool windowfocus --sync "$box"
xdotool key Return
xdotool windowfocus --sync "$wid"
xdotool key Escape
wait "$pid" || fail "start-up: the program ended with $?"
pid=""

# One run: starts the program on the project, writes over the old style and
# stops the write with the input $1 (click, escape, space, enter, close).
run() {
  local how="$1"
  taskset -c 0 "$exe" "$work/big/big.json" &
  pid=$!
  local wid
  wid=$(window '^big.json - Corvane Style File Compiler') || fail "$how: no main window"
  xdotool windowfocus --sync "$wid"
  xdotool key Return
  local save
  save=$(window '^Save As$') || fail "$how: no save dialog"
  xdotool windowfocus --sync "$save"
  xdotool type --delay 2 -- "$(basename "$old")"
  confirm_name "$save" '[ "$(xdotool search --onlyvisible --name "^Save As$" | wc -l)" -ge 2 ]' ||
    fail "$how: the save dialog never took $old"
  # The file dialog asks whether to replace the old file: a second "Save As"
  # window. Answer Yes on that window itself, again until it is gone (a busy
  # machine may show it before it takes keys).
  local question=""
  for ((n = 0; n < 200; n++)); do
    question=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | grep -v -x "$save" | head -n 1)
    [ -z "$question" ] || break
    xdotool sleep 0.02
  done
  [ -n "$question" ] || fail "$how: no question whether to replace $old"
  for ((n = 0; n < 20; n++)); do
    xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key --window "$question" alt+y 2>/dev/null || xdotool key alt+y
    for ((wait = 0; wait < 20; wait++)); do
      xwininfo -id "$question" 2>/dev/null | grep -q IsViewable || break 2
      xdotool sleep 0.05
    done
  done
  local progress
  progress=$(window '^Writing Style File$' 10) || fail "$how: no progress window"
  check_placed "$how" "$progress" "$wid"
  local pw ph
  read -r pw ph < <(geometry "$progress" | cut -d' ' -f3-)
  if [ "$how" = click ] && [ -n "$shot" ]; then
    import -window root "$shot" || echo "no screenshot"
  fi
  sleep 0.3
  local start
  case "$how" in
    click)
      # Cancel is the button at the window's lower right.
      xdotool mousemove --window "$progress" $((pw - 50)) $((ph - 22)) sleep 0.1
      start=$(now_ms)
      xdotool click 1
      ;;
    escape | space | enter)
      xdotool windowfocus --sync "$progress"
      local key=Escape
      [ "$how" = space ] && key=space
      [ "$how" = enter ] && key=Return
      start=$(now_ms)
      xdotool key "$key"
      ;;
    close)
      # Alt+F4 is openbox's Close: it sends the window WM_DELETE_WINDOW.
      xdotool windowfocus --sync "$progress"
      start=$(now_ms)
      xdotool key alt+F4
      ;;
  esac
  until ! xwininfo -id "$progress" 2>/dev/null | grep -q IsViewable; do
    [ $(($(now_ms) - start)) -lt 5000 ] || fail "$how: the write went on"
    sleep 0.01
  done
  local took=$(($(now_ms) - start))
  echo "$how: the write stopped after $took ms"
  [ "$took" -le 500 ] || fail "$how: the write took $took ms to stop"
  [ "$(sha256sum <"$old")" = "$old_sum" ] || fail "$how: the old style file changed"
  local left
  left=$(ls -A "$work/tmp" "$work/out" | grep -v -e '^old.style$' -e '^$' -e ':$')
  [ -z "$left" ] || fail "$how: left behind: $left"
  kill -0 "$pid" 2>/dev/null || fail "$how: the program ended"
  xdotool windowfocus --sync "$wid"
  xdotool key Escape
  wait "$pid" || fail "$how: the program ended with $?"
  pid=""
}

for how in click escape close space enter; do
  run "$how"
done
kill "$wm" 2>/dev/null
echo "5 of 5 writes stopped by real input, the old file kept"

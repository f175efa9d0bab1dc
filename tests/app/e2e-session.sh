# Sourced by the end-to-end scripts: exits 77 (skipped) when a tool they all
# need is missing; re-runs the calling script, once, on a virtual X server of
# its own (at most E2E_SECONDS seconds, default 60), then gives it $work, a
# fresh folder that is removed on exit, with the program's temporary,
# settings, output and runtime folders in it, and the X11 platform for Qt.
for need in xvfb-run xdotool xwininfo; do
  if ! command -v "$need" >/dev/null; then
    echo "$need missing: skipped"
    exit 77
  fi
done
if [ -z "${TESSALY_E2E_INNER:-}" ]; then
  TESSALY_E2E_INNER=1 exec timeout "${E2E_SECONDS:-60}" \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/config" "$work/out" "$work/runtime"
chmod 700 "$work/runtime"
export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb

# Presses Enter in the file dialog $1 (a window id) until the dialog has
# taken the name typed into it, that is until the shell test $2 succeeds or
# the dialog is gone. The dialog's completion list can open late, after the
# name is typed; it then takes the first Enter for itself and only closes,
# as it would for a user, who presses Enter again. Fails after five tries.
confirm_name() {
  local dialog="$1" accepted="$2" try wait
  for ((try = 0; try < 5; try++)); do
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key Return
    for ((wait = 0; wait < 40; wait++)); do
      eval "$accepted" && return 0
      xwininfo -id "$dialog" 2>/dev/null | grep -q IsViewable || return 0
      sleep 0.1
    done
  done
  return 1
}

# Waits for a visible window whose name matches $1 (at most $2 seconds,
# default 15); prints its id. Looks again and again rather than with
# xdotool's --sync, which gives up at the first window that goes away while
# it asks about it (BadWindow: a tooltip or a completion list closing).
wait_window() {
  local deadline=$((SECONDS + ${2:-15})) id
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Waits as wait_window does, 15 seconds unless $2 says otherwise.
window() {
  wait_window "$1" "${2:-15}"
}

# Ends the run as failed: says why and which windows are open, and stops the
# program ($pid) and the window manager ($wm) when the script started them.
fail() {
  echo "FAILED: $*"
  echo "windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  exit 1
}

# Waits until the program ($pid) has written the file $1: a style file
# appears, complete, only when the compile renames it into place. Fails when
# the program ends first or 20 seconds pass.
wait_written() {
  local deadline=$((SECONDS + 20))
  until [ -e "$1" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before writing $1"
    [ "$SECONDS" -lt "$deadline" ] || fail "$1 was never written"
    sleep 0.05
  done
}

# Starts the openbox window manager ($wm, which fail stops) and waits until
# it manages the screen. Needs openbox and xprop.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  local n
  for ((n = 0; n < 100; n++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "openbox did not start"
}

# From the main window $1: "Advanced..." (the 19th tab stop after "Write
# Style File"), ENDAPP in the effect list (its first row), "Edit...", and
# 3 typed over the editor's DX (after File and its "..."). Sets $list and
# $editor to the ids of the effect list and the editor, which keeps the
# focus in DX.
edit_endapp_dx() {
  local i
  xdotool windowfocus --sync "$1"
  for ((i = 0; i < 19; i++)); do xdotool key Tab; done
  xdotool key Return
  list=$(window '^Dialog Effects$') || fail "the effect list was never shown"
  xdotool windowfocus --sync "$list"
  xdotool key Tab Down Up Tab Return
  editor=$(window '^ENDAPP$') || fail "the effect editor was never shown"
  xdotool windowfocus --sync "$editor"
  xdotool key Tab Tab Tab ctrl+a
  xdotool type --delay 5 -- "3"
}

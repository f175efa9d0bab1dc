#!/usr/bin/env bash
# "Write Again" and "Write again when a file changes" in the real program on
# a virtual X server, with real keys (xdotool), the real timers and the
# system's file notices: "tessaly PROJECT" with a copy of the example style,
# Enter writes the style file through the save dialog; a component saved by
# rename and Ctrl+R write it again without a dialog; the check box (Shift+Tab
# from "Write Style File", then Space) and an effect picture saved by rename
# write it once more by themselves. Each time the file must be byte for byte
# what the batch compiler makes of the project as it stands.
#
#   write-again-e2e-xvfb.sh TESSALY TESSALY_STYLE SOURCE_DIR [SCREENSHOT.png]
#
# Exits 77 (skipped) without xvfb-run or xdotool.
set -u
exe="$1" tool="$2" src="$3" shot="${4:-}"
E2E_SECONDS=60
# shellcheck source=e2e-session.sh
source "$(dirname "$0")/e2e-session.sh"
cp -r "$src/examples/sample" "$work/sample"
project="$work/sample/sample.json"
out="$work/out/harbour.style"

# Saves $2 into $1 as image editors and vim save: a new file renamed over.
save_by_rename() {
  printf '%s' "$2" >"$1.new" && mv "$1.new" "$1"
}

# Waits until the style file is the batch compiler's of the project as it
# stands now ($1 says what was done).
expect_batch_bytes() {
  "$tool" compile "$project" -o "$work/out/batch.style" || fail "tessaly-style failed"
  local deadline=$((SECONDS + 20))
  until cmp -s "$out" "$work/out/batch.style"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended after $1"
    [ "$SECONDS" -lt "$deadline" ] || fail "after $1 the style file is not the batch compiler's"
    sleep 0.05
  done
  echo "after $1: the batch compiler's bytes"
}

"$exe" "$project" &
pid=$!
wid=$(window '^sample.json - Corvane Style File Compiler') || fail "the main window was never shown"
xdotool windowfocus --sync "$wid"
xdotool key Return
save=$(window '^Save As$') || fail "the save dialog was never shown"
xdotool windowfocus --sync "$save"
xdotool type --delay 2 -- "$out"
confirm_name "$save" '[ -e "$out" ]' || fail "the save dialog never took $out"
expect_batch_bytes "Write Style File"

save_by_rename "$work/sample/colors.txt" "StandardBk:1,2,3"
xdotool windowfocus --sync "$wid"
xdotool key ctrl+r
expect_batch_bytes "Ctrl+R"
xdotool search --onlyvisible --name '^Save As$' >/dev/null && fail "Ctrl+R asked where"

# The focus is back on "Write Style File", the first tab stop; the check box
# is the last.
xdotool windowfocus --sync "$wid"
xdotool key shift+Tab space
# The key may still be on its way when the picture is saved; a save the
# program did not watch for yet is made again, as a user would.
for ((save = 1; save <= 5; save++)); do
  cp "$work/sample/netget.bmp" "$work/sample/netget.new"
  printf 'x' >>"$work/sample/netget.new"
  mv "$work/sample/netget.new" "$work/sample/netget.bmp"
  "$tool" compile "$project" -o "$work/out/batch.style" || fail "tessaly-style failed"
  for ((wait = 0; wait < 20; wait++)); do
    cmp -s "$out" "$work/out/batch.style" && break 2
    sleep 0.05
  done
done
[ "$save" -le 5 ] || fail "a picture saved by rename was never written again"
echo "after a picture saved by rename (save $save): the batch compiler's bytes"
if [ -n "$shot" ]; then
  import -window "$wid" "$shot" || echo "no screenshot"
fi
kill "$pid"
wait "$pid" 2>/dev/null
leftovers=$(ls -A "$work/tmp")
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

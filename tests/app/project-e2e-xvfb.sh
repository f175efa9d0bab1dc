#!/usr/bin/env bash
# A project as a user works on it, on a virtual X server with real keys
# (xdotool): starts "tessaly PROJECT" with a copy of the example style's
# manifest, presses Enter and types the output path into the save dialog;
# the style file must be byte for byte what the batch compiler makes of the
# same manifest. Then it opens that style file (Ctrl+O, unpacked into a
# folder beside it), changes one effect through "Advanced..." and the effect
# editor (ENDAPP's DX becomes 3, stored with "Refresh"), saves the project
# with Ctrl+S, writes a second style file and ends with Escape (no question:
# nothing changed since the save). The batch compiler's style file of the
# saved project must be byte for byte the dialog's second one.
#
#   project-e2e-xvfb.sh TESSALY TESSALY_STYLE SOURCE_DIR [SCREENSHOT.png]
#
# Settings and temporary folders point into a fresh folder. Exits 77
# (skipped) without xvfb-run or xdotool.
set -u
exe="$1" tool="$2" src="$3" shot="${4:-}"
E2E_SECONDS=80
# shellcheck source=e2e-session.sh
source "$(dirname "$0")/e2e-session.sh"
cp -r "$src/examples/sample" "$work/sample"
project="$work/sample/sample.json"

# Writes the style file through the save dialog into $1 and waits for it.
write_style() {
  local out="$1"
  xdotool key Return
  local save
  save=$(window '^Save As$') || fail "the save dialog was never shown"
  xdotool windowfocus --sync "$save"
  xdotool type --delay 2 -- "$out"
  confirm_name "$save" '[ -e "$out" ]' || fail "the save dialog never took $out"
  wait_written "$out"
}

"$exe" "$project" &
pid=$!
wid=$(window '^sample.json - Corvane Style File Compiler') ||
  fail "the main window was never shown with the project's name"
xdotool windowfocus --sync "$wid"
write_style "$work/out/first.style"
"$tool" compile "$project" -o "$work/out/batch-first.style" || fail "tessaly-style failed"
cmp "$work/out/first.style" "$work/out/batch-first.style" ||
  fail "the dialog's style file differs from the batch compiler's"
echo "the project's style file is the batch compiler's, byte for byte"

# That style file opens as a project: Ctrl+O, its path, and OK to unpack it
# into the folder named after it beside it.
xdotool windowfocus --sync "$wid"
xdotool key ctrl+o
open=$(window '^Open Project$') || fail "the open dialog was never shown"
xdotool windowfocus --sync "$open"
xdotool type --delay 2 -- "$work/out/first.style"
confirm_name "$open" 'xdotool search --onlyvisible --name "^tessaly$" >/dev/null' ||
  fail "the open dialog never took the style file"
question=$(window '^tessaly$') || fail "no question before the style file was unpacked"
xdotool windowfocus --sync "$question"
xdotool key Return
project="$work/out/first/first.json"
wid=$(window '^first.json - Corvane Style File Compiler') ||
  fail "the unpacked project was never shown"
[ -f "$project" ] || fail "no project was unpacked into $work/out/first"

edit_endapp_dx "$wid"
# DX typed; then DY, Interval and "Refresh".
xdotool key Tab Tab Tab Return Escape
xdotool windowfocus --sync "$list"
xdotool key Escape
deadline=$((SECONDS + 20))
until xdotool search --onlyvisible --name '^first.json\* - ' >/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended after the effect editor"
  [ "$SECONDS" -lt "$deadline" ] || fail "the title never showed the unsaved mark"
  sleep 0.05
done
if [ -n "$shot" ]; then
  import -window "$wid" "$shot" || echo "no screenshot"
fi

xdotool windowfocus --sync "$wid"
xdotool key ctrl+s
deadline=$((SECONDS + 20))
until xdotool search --onlyvisible --name '^first.json - ' >/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended while saving"
  [ "$SECONDS" -lt "$deadline" ] || fail "the title kept the unsaved mark after Ctrl+S"
  sleep 0.05
done
grep -q '"ENDAPP"' "$project" || fail "the saved project has no ENDAPP: $(cat "$project")"
# The focus is still on "Advanced..."; Tab moves it into the Toolbars field,
# where Enter runs the default button.
xdotool key Tab
write_style "$work/out/second.style"

xdotool windowfocus --sync "$wid"
xdotool key Escape
deadline=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "Escape did not end the program"
  sleep 0.05
done
wait "$pid" || fail "the program ended with $?"
leftovers=$(ls -A "$work/tmp")
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

"$tool" compile "$project" -o "$work/out/batch-second.style" || fail "tessaly-style failed"
cmp "$work/out/second.style" "$work/out/batch-second.style" ||
  fail "the saved project compiles to other bytes than the dialog's second write"
cmp -s "$work/out/first.style" "$work/out/second.style" &&
  fail "the effect change did not reach the second style file"
echo "the saved project compiles to the dialog's second style file, byte for byte"

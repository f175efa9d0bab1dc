#!/usr/bin/env bash
# tessaly.exe as a user works with it, under wine on a virtual X server with
# the openbox window manager and real keys (xdotool):
#   - "tessaly.exe sample.json" (a copy of the example project in a folder
#     named "Café 東京", named by a path relative to the current folder)
#     shows the project's name in the title, with no drive or folder;
#   - "Advanced...", ENDAPP's "Edit...": its DX becomes 3 ("Refresh"); the
#     title gets the unsaved mark; Ctrl+S saves the project and clears it;
#   - "Write Style File" and the save dialog, which opens in the remembered
#     folder (only the file's name is typed): the style file is byte for
#     byte what tessaly-style.exe writes for the saved project, and the
#     folder remembered in the registry uses only Windows' separator;
#   - Ctrl+O and harbour.style (tessaly-style.exe's of the example, in the
#     project's folder, where the open dialog opens) typed into the open
#     dialog, OK to "Open harbour.style as a project?": the title names
#     harbour.json, the folder harbour beside the style holds what
#     tessaly-style.exe unpacks of it, "Write Style File" writes the style's
#     own bytes, and the Bitmap field (its text pasted into Description and
#     saved with Ctrl+S) shows the unpacked folder's path with '\' only;
#   - a changed field of the opened project and Escape ask "Save changes?":
#     Cancel keeps the program running, Discard ends it (exit status 0);
#   - a project of 300 MB named by its whole Windows path: the title shows
#     its name only; written over an existing style file, the progress
#     window appears, Escape stops the write and the old file keeps its
#     bytes, with nothing left beside it.
#
#   app-e2e-wine.sh TESSALY_EXE TESSALY_STYLE_EXE SOURCE_DIR WINEPREFIX [SHOTS_DIR]
#
# Wine runs in a copy of the build's prefix WINEPREFIX with the program's
# registry key removed, so every run starts from no settings. With
# SHOTS_DIR, screenshots of the main dialog, the effect editor, the opened
# style's project and the progress window are written there as
# windows-*.png. Exits 77 (skipped) without wine, xvfb-run, xdotool, openbox
# or xprop.
set -u
exe=$(realpath "$1") tool=$(realpath "$2") src="$3" prefix="$4" shots="${5:-}"
for need in wine wineserver openbox xprop; do
  if ! command -v "$need" >/dev/null; then
    echo "$need missing: skipped"
    exit 77
  fi
done
[ -f "$prefix/system.reg" ] || { echo "no wine prefix at $prefix: skipped"; exit 77; }
[ -z "$shots" ] || shots=$(realpath "$shots")
E2E_SECONDS=150
# shellcheck source=../app/e2e-session.sh
source "$(dirname "$0")/../app/e2e-session.sh"

export WINEPREFIX="$work/wine" WINEDEBUG=-all
cp -a "$prefix" "$WINEPREFIX" || fail "the wine prefix could not be copied"
# The prefix's own wine server goes with the folder.
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"' EXIT
key='HKCU\Software\Corvane'
wine reg delete "$key" /f >/dev/null 2>&1
wine reg query "$key" >/dev/null 2>&1 && fail "the program's settings are still in the registry"

start_openbox

# The project's folder has a name beyond ASCII; the program is started in
# it, so no key of it is typed.
folder="$work/Café 東京"
cp -r "$src/examples/sample" "$folder"
project="$folder/sample.json"
# The save dialog opens in the folder remembered last; only a name is typed
# into it, as a long path typed on a busy machine can lose keys.
outdir=$(winepath -w "$work/out")
wine reg add 'HKCU\Software\Corvane\Tessaly\1.0\Settings' /v StyleDir /t REG_SZ \
  /d "$outdir\\" /f >/dev/null || fail "the folder could not be set in the registry"

# Takes a screenshot of window $1 into SHOTS_DIR/windows-$2.png.
shoot() {
  [ -n "$shots" ] || return 0
  import -window "$1" "$shots/windows-$2.png" || echo "no screenshot of $2"
}

# Waits until window name $1 is shown (a visible window of that name) or
# the program has ended; $2 says what went wrong.
wait_title() {
  local deadline=$((SECONDS + 20))
  until xdotool search --onlyvisible --name "$1" >/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $2"
    [ "$SECONDS" -lt "$deadline" ] || fail "$2"
    sleep 0.05
  done
}

# Waits until window $1 is no longer shown.
wait_gone() {
  local deadline=$((SECONDS + 20))
  while xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$2"
    sleep 0.05
  done
}

# Presses Enter in the main window $1 (its default button, "Write Style
# File"), types the name $2 into the save dialog and confirms it until the
# shell test $3 succeeds. Leaves the save dialog's id in $save.
save_as() {
  xdotool windowfocus --sync "$1"
  xdotool key Return
  save=$(window '^Save$' 20) || fail "the save dialog was never shown"
  xdotool windowfocus --sync "$save"
  xdotool type --delay 5 -- "$2"
  confirm_name "$save" "$3" || fail "the save dialog never took $2"
}

# Waits until the program ends, with exit status 0; $1 says what went wrong
# if it does not within 20 seconds.
wait_end() {
  local deadline=$((SECONDS + 20))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1"
    sleep 0.05
  done
  wait "$pid" || fail "the program ended with $?"
  pid=""
}

cd "$folder" || fail "no sample folder"
# The style file opened as a project later, made of the example as it comes.
wine "$tool" compile sample.json -o harbour.style || fail "tessaly-style.exe failed on the example"
wine "$exe" sample.json &
pid=$!
wid=$(window '^sample.json - Corvane Style File Compiler' 40) ||
  fail "the main window was never shown with the project's name"
shoot "$wid" main-dialog

edit_endapp_dx "$wid"
# DX typed; then DY, Pin, Flip, Interval and "Refresh".
# On Windows a checked radio button is a tab stop of its own (the system
# gives it WS_TABSTOP): ENDAPP's Pin and Flip come between DY and Interval.
xdotool key Tab Tab Tab Tab Tab Return
if [ -n "$shots" ]; then
  # The preview runs a few frames before the picture is taken.
  sleep 1
  shoot "$editor" effect-editor
fi
xdotool windowfocus --sync "$editor"
xdotool key Escape
wait_gone "$editor" "the effect editor stayed open"
xdotool windowfocus --sync "$list"
xdotool key Escape
wait_gone "$list" "the effect list stayed open"
wait_title '^sample.json\* - ' "the title never showed the unsaved mark"

xdotool windowfocus --sync "$wid"
xdotool key ctrl+s
wait_title '^sample.json - ' "the title kept the unsaved mark after Ctrl+S"
grep -q '"ENDAPP"' "$project" || fail "the saved project has no ENDAPP: $(cat "$project")"

# The focus is still on "Advanced..."; Tab moves it into the Toolbars field,
# where Enter runs the default button.
xdotool key Tab
style="$work/out/sample.style"
save_as "$wid" sample.style '[ -e "$style" ]'
wait_written "$style"
wine "$tool" compile sample.json -o "$work/batch.style" || fail "tessaly-style.exe failed"
cmp "$style" "$work/batch.style" ||
  fail "the dialog's style file differs from tessaly-style.exe's of the saved project"
echo "the style file is tessaly-style.exe's of the saved project, byte for byte"
remembered=$(wine reg query 'HKCU\Software\Corvane\Tessaly\1.0\Settings' /v StyleDir | tr -d '\r' |
  sed -n 's/.*REG_SZ[[:space:]]*//p')
case "$remembered" in
  *"$outdir"*) ;;
  *) fail "the folder remembered is '$remembered', not $outdir" ;;
esac
case "$remembered" in */*) fail "the folder remembered mixes separators: $remembered" ;; esac

# The style file opens as a project: Ctrl+O, the open dialog (in the
# project's folder: only the name is typed) and OK to the question unpack it
# into the folder named after it beside it.
xdotool windowfocus --sync "$wid"
xdotool key ctrl+o
open=$(window '^Open Project$') || fail "the open dialog was never shown"
xdotool windowfocus --sync "$open"
xdotool type --delay 5 -- harbour.style
confirm_name "$open" 'xdotool search --onlyvisible --name "^tessaly$" >/dev/null 2>&1' ||
  fail "the open dialog never took harbour.style"
question=$(window '^tessaly$') || fail "no question before harbour.style was unpacked"
xdotool windowfocus --sync "$question"
xdotool key Return
wait_title '^harbour.json - Corvane Style File Compiler' "the unpacked project was never shown"
shoot "$wid" opened-project
unpacked="$folder/harbour"
project="$unpacked/harbour.json"
[ -f "$project" ] || fail "no project was unpacked into $unpacked"
# The folder holds what tessaly-style.exe unpacks of the same style, the
# manifest named after the style.
wine "$tool" unpack harbour.style -o "$(winepath -w "$work/batch-unpack")" >/dev/null ||
  fail "tessaly-style.exe could not unpack harbour.style"
mv "$work/batch-unpack/style.json" "$work/batch-unpack/harbour.json"
diff -r "$unpacked" "$work/batch-unpack" ||
  fail "the unpacked folder differs from tessaly-style.exe's unpack"
[ -f "$unpacked/Bitmap.bmp" ] || fail "no Bitmap.bmp in $unpacked: $(ls "$unpacked")"

# The opened project, unchanged, writes the style file it came from.
again="$work/out/again.style"
save_as "$wid" again.style '[ -e "$again" ]'
wait_written "$again"
cmp "$again" harbour.style || fail "the opened project writes other bytes than its style file"
rm "$again"
echo "harbour.style opened as a project unpacked into $unpacked and writes its own bytes"

# What the Bitmap field shows, read through the program's own saved
# project: a path under the project's folder is stored relative, so the
# field's text is copied into Description, which is stored as it stands.
# The focus is back in Toolbars; in the tab order Bitmap is 16 stops before
# it ("Advanced...", then the field, "..." and Help of Settings, Fonts,
# Metrics and Colors, then Bitmap's Help and "..."), and a tab into a field
# selects its text. Description is two stops before Bitmap, past Creator
# (Password is disabled).
xdotool windowfocus --sync "$wid"
for ((i = 0; i < 16; i++)); do xdotool key shift+Tab; done
xdotool key ctrl+c shift+Tab shift+Tab ctrl+v
wait_title '^harbour.json\* - ' "pasting into Description did not mark the project"
xdotool key ctrl+s
wait_title '^harbour.json - ' "the title kept the unsaved mark after Ctrl+S"
shown=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["description"])' "$project") ||
  fail "the saved project cannot be read: $(cat "$project")"
expected="$(winepath -w "$work")\\Café 東京\\harbour\\Bitmap.bmp"
[ "$shown" = "$expected" ] || fail "the Bitmap field shows '$shown', not '$expected'"
echo "the Bitmap field shows $shown"

# A changed field makes Escape ask; Cancel (Escape in the question) keeps
# the program, Discard ends it.
xdotool windowfocus --sync "$wid"
xdotool key ctrl+a
xdotool type --delay 5 -- "changed.bmp"
wait_title '^harbour.json\* - ' "the changed field did not mark the project"
xdotool key Escape
question=$(window '^tessaly$') || fail "Escape did not ask whether to save the changes"
xdotool windowfocus --sync "$question"
xdotool key Escape
wait_gone "$question" "Cancel did not close the question"
kill -0 "$pid" 2>/dev/null || fail "Cancel in the question ended the program"
xdotool search --onlyvisible --name '^harbour.json\* - ' >/dev/null ||
  fail "the main window is gone after Cancel"
xdotool windowfocus --sync "$wid"
xdotool key Escape
question=$(window '^tessaly$') || fail "Escape did not ask again"
xdotool windowfocus --sync "$question"
xdotool key alt+d
wait_end "Discard did not end the program"
grep -q 'changed.bmp' "$project" && fail "Discard saved the changed field"
echo "Escape asked to save the changes; Cancel kept the program, Discard ended it"

# 300 MB of components: one 100 MB file of random bytes (nothing to
# compress) named by three fields, written over an existing style file by
# the program pinned to one core, so the write lasts long enough to be
# seen and stopped.
mkdir -p "$work/big"
head -c 100M /dev/urandom >"$work/big/noise.bin"
cat >"$work/big/big.json" <<EOF
{
  "description": "A large style",
  "creator": "wine e2e",
  "bitmap": "noise.bin",
  "largeAvi": "noise.bin",
  "smallAvi": "noise.bin"
}
EOF
old="$work/out/sample.style"
old_sum=$(sha256sum <"$old")
# The program's temporary files go into wine's temporary folder.
temp=$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")
[ -d "$temp" ] || fail "no temporary folder at $temp"
temp_before=$(ls -A "$temp")
taskset -c 0 wine "$exe" "$(winepath -w "$work/big/big.json")" &
pid=$!
wid=$(window '^big.json - Corvane Style File Compiler' 40) ||
  fail "a project named by its whole path was not shown by its name"
# The file dialog asks whether to replace the old file: a second "Save As"
# window, answered Yes until it is gone.
save_as "$wid" sample.style '[ "$(xdotool search --onlyvisible --name "^Save$" | wc -l)" -ge 2 ]'
question=""
for ((n = 0; n < 200; n++)); do
  question=$(xdotool search --onlyvisible --name '^Save$' 2>/dev/null | grep -v -x "$save" | head -n 1)
  [ -z "$question" ] || break
  sleep 0.05
done
[ -n "$question" ] || fail "no question whether to replace $old"
for ((n = 0; n < 20; n++)); do
  xdotool windowfocus --sync "$question" 2>/dev/null
  xdotool key alt+y
  for ((w = 0; w < 20; w++)); do
    xwininfo -id "$question" 2>/dev/null | grep -q IsViewable || break 2
    sleep 0.05
  done
done
progress=$(window '^Writing Style File$' 20) || fail "the progress window was never shown"
if [ -n "$shots" ]; then
  # The window is black until wine has painted it: the picture waits for
  # its first paint.
  for ((n = 0; n < 100; n++)); do
    mean=$(import -window "$progress" -colorspace gray -format '%[fx:int(mean*100)]' info: 2>/dev/null)
    [ "${mean:-0}" -gt 10 ] && break
    sleep 0.05
  done
  # Taken from the screen: a window's own picture leaves another window over
  # it black.
  read -r x y w h < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF}
    /Absolute upper-left Y/ {y=$NF} /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/windows-progress.png" ||
    echo "no screenshot of the progress window"
fi
xdotool windowfocus --sync "$progress"
xdotool key Escape
wait_gone "$progress" "Escape did not stop the write"
[ "$(sha256sum <"$old")" = "$old_sum" ] || fail "the old style file changed"
left=$(ls -A "$work/out" | grep -v -x 'sample.style')
[ -z "$left" ] || fail "left beside the old style file: $left"
[ "$(ls -A "$temp")" = "$temp_before" ] || fail "temporary files left: $(ls -A "$temp")"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the stopped write"
xdotool windowfocus --sync "$wid"
xdotool key Escape
wait_end "Escape did not end the program"
kill "$wm" 2>/dev/null
echo "the progress window showed; Escape stopped the write and the old file kept its bytes"

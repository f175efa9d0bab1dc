#!/usr/bin/env bash
# "Write Style File" as a user does it, on a virtual X server: starts the real
# program, types the example style's fields (examples/sample/sample.json,
# with its ten paths made absolute) into the main dialog with real key input
# through xdotool, presses Enter, types the output path into the save dialog
# and presses Enter there, takes a screenshot of the filled dialog, writes
# to the same path again (answering the question before the file is
# replaced) and closes the program with Escape, discarding the unsaved
# fields when it asks. Then the batch compiler
# writes the same fields (and no effect changes), and python3-olefile must
# find the same elements with the same bytes in both style files.
#
#   e2e-xvfb.sh TESSALY TESSALY_STYLE SOURCE_DIR [SCREENSHOT.png]
#
# The program's settings and temporary folders point into a fresh folder, so
# the user's own are never touched. Exits 77 (skipped) without xvfb-run,
# xdotool or python3-olefile.
set -u
exe="$1" tool="$2" src="$3" shot="${4:-}"
if ! /usr/bin/python3 -c 'import olefile' 2>/dev/null; then
  echo "python3-olefile missing: skipped"
  exit 77
fi
E2E_SECONDS=60
# shellcheck source=e2e-session.sh
source "$(dirname "$0")/e2e-session.sh"
sample="$src/examples/sample"

# The fields in the dialog's tab order, with the number of Tab presses from
# each field to the next (an edit, its "..." and Help buttons, and after
# Settings the "Advanced..." button as well).
mapfile -t fields < <(/usr/bin/python3 - "$sample" <<'EOF'
import json, os, sys
folder = sys.argv[1]
m = json.load(open(os.path.join(folder, "sample.json")))
order = [("description", 1), ("creator", 1), ("bitmap", 3), ("colors", 3), ("metrics", 3),
         ("fonts", 3), ("settings", 4), ("toolbars", 3), ("itemPics", 3), ("menuPics", 3),
         ("largeAvi", 3), ("smallAvi", 0)]
for key, tabs in order:
    value = m[key] if key in ("description", "creator") else os.path.join(folder, m[key])
    print(key, tabs, value)
EOF
)

"$exe" &
pid=$!
caption='Corvane Style File Compiler'
wid=$(wait_window "^$caption") ||
  fail "the main window was never shown"
xdotool windowfocus --sync "$wid"

# The focus starts on "Write Style File"; Cancel, then Description follow.
xdotool key --clearmodifiers Tab Tab
options=()
for line in "${fields[@]}"; do
  read -r key tabs value <<<"$line"
  xdotool type --delay 2 -- "$value"
  for ((i = 0; i < tabs; i++)); do xdotool key Tab; done
  case "$key" in
    description | creator) options+=("--$key" "$value") ;;
    itemPics) options+=(--item-pics "$value") ;;
    menuPics) options+=(--menu-pics "$value") ;;
    largeAvi) options+=(--large-avi "$value") ;;
    smallAvi) options+=(--small-avi "$value") ;;
    *) options+=("--$key" "$value") ;;
  esac
done

# Enter in a field runs the default button, "Write Style File".
xdotool key Return
save=$(wait_window '^Save As$') ||
  fail "the save dialog was never shown"
xdotool windowfocus --sync "$save"
out="$work/out/harbour.style"
xdotool type --delay 2 -- "$out"
confirm_name "$save" '[ -e "$out" ]' || fail "the save dialog never took $out"

# The program is back in its dialog once the style file is in place.
wait_written "$out"
xdotool windowfocus --sync "$wid"
if [ -n "$shot" ]; then
  import -window "$wid" "$shot" || echo "no screenshot"
fi

# A second run to the same path: the save dialog asks before it replaces the
# file (its question box has the dialog's caption too), and Yes replaces it.
first=$(stat -c %i "$out")
xdotool key Return
save=$(wait_window '^Save As$') ||
  fail "the save dialog was never shown again"
xdotool windowfocus --sync "$save"
xdotool type --delay 2 -- "$out"
confirm_name "$save" '[ "$(xdotool search --onlyvisible --name "^Save As$" | wc -l)" -ge 2 ]' ||
  fail "the save dialog never took $out again"
until [ "$(xdotool search --onlyvisible --name '^Save As$' | wc -l)" -ge 2 ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before asking to replace $out"
  [ "$(stat -c %i "$out")" = "$first" ] || fail "$out was replaced without asking"
done
# The question takes the focus as soon as the desktop has mapped it.
for ((n = 0; n < 200; n++)); do
  question=$(xdotool getwindowfocus)
  [ "$question" != "$save" ] && break
  xdotool sleep 0.02
done
[ "$question" != "$save" ] || fail "the question box does not have the focus"
xdotool key alt+y
until [ "$(stat -c %i "$out")" != "$first" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before replacing $out"
done
echo "asked before replacing $out, and replaced it"

# The typed fields were never saved as a project: Escape asks first, and
# Discard ends the program.
xdotool windowfocus --sync "$wid"
xdotool key Escape
question=$(wait_window '^tessaly$') ||
  fail "no question before the unsaved fields were lost"
xdotool windowfocus --sync "$question"
xdotool key alt+d
wait "$pid" || fail "the program ended with $?"

stored=$(grep -o 'StyleDir=.*' "$work/config/Corvane/Tessaly.conf")
[ "$stored" = "StyleDir=$work/out/" ] || fail "remembered folder: $stored"
leftovers=$(ls -A "$work/tmp")
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

"$tool" compile "${options[@]}" -o "$work/out/batch.style" || fail "tessaly-style failed"

/usr/bin/python3 - "$src/tests/stylefile/read_style.py" "$out" "$work/out/batch.style" <<'EOF'
import json, subprocess, sys
script, dialog, batch = sys.argv[1:]
def elements(path):
    report = json.loads(subprocess.check_output(["/usr/bin/python3", script, path]))
    assert report["zlib"]["complete"] and report["zlib"]["adler32_matches"], path
    return {e["path"]: (e["kind"], e.get("size"), e.get("sha256")) for e in report["elements"]}
a, b = elements(dialog), elements(batch)
if a != b:
    for name in sorted(set(a) | set(b)):
        if a.get(name) != b.get(name):
            print("differs:", name, a.get(name), b.get(name))
    sys.exit(1)
streams = sum(1 for kind, _, _ in a.values() if kind == "stream")
print(f"same {len(a)} elements ({streams} streams) in both style files")
EOF

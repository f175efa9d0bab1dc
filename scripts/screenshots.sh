#!/usr/bin/env bash
# Saves pictures of the dialogs into docs/: the main dialog, the About box,
# the effect list, and the effect editor with its running preview, drawn on a
# virtual X server with the desktop's fonts; and an animated GIF of each
# built-in effect at its start values into docs/effects/, rendered by the
# batch compiler's preview command; and the sample's sheet (docs/style-sheet.png).
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target dialog_screenshots tessaly-style
tool="$(find "$build" -name dialog_screenshots -type f -perm -u+x | head -n 1)"
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" docs
mkdir -p docs/effects
for effect in ROOM NETGET PROBLEM QMARK WARN LOGIN ENDAPP TIP MENTAL PSERVICE WIZARD TRAVEL; do
  "$build/tools/tessaly-style" preview "$effect" --ticks 60 -o "docs/effects/$effect.gif"
done
# The sample's sheet, as a browser shows it (Debian's chromium, when it is
# installed), at half size.
if command -v chromium >/dev/null; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  "$build/tools/tessaly-style" sheet examples/sample/sample.json -o "$scratch/sheet.html"
  sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
  chromium --headless --disable-gpu "${sandbox[@]}" --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --user-data-dir="$scratch/profile" \
    --hide-scrollbars --virtual-time-budget=3000 --window-size=1100,2900 \
    --screenshot="$scratch/sheet.png" "file://$scratch/sheet.html" >/dev/null 2>&1
  convert "$scratch/sheet.png" -resize 50% docs/style-sheet.png
fi

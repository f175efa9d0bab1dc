#!/usr/bin/env bash
# Saves pictures of the dialogs into docs/: the main dialog, the About box,
# the effect list, and the effect editor with its running preview, drawn on a
# virtual X server with the desktop's fonts; and an animated GIF of each
# built-in effect at its start values into docs/effects/, rendered by the
# batch compiler's preview command.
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

#!/usr/bin/env bash
# Saves pictures of the dialogs into docs/: the main dialog, the About box,
# the effect list, and the effect editor with its running preview, drawn on a
# virtual X server with the desktop's fonts.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target dialog_screenshots
tool="$(find "$build" -name dialog_screenshots -type f -perm -u+x | head -n 1)"
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" docs

#!/usr/bin/env bash
# Saves pictures of the effect list and of the effect editor with a running
# preview into docs/, drawn on a virtual X server with the desktop's fonts.
# Usage: scripts/effect-screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target effect_dialog_screenshots
tool="$(find "$build" -name effect_dialog_screenshots -type f -perm -u+x | head -n 1)"
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" docs

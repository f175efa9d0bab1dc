#!/usr/bin/env bash
# Builds the Windows preset (mingw-w64) and runs its tests under wine:
#
#   tests/windows/cross-build.sh [ctest arguments...]
#
# libpng, giflib and libjpeg-turbo for mingw come from
# scripts/build-mingw-deps.sh (kept in build-windows-deps/ between runs);
# wine gets a private prefix in build-windows/wine, made once.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

bash scripts/build-mingw-deps.sh build-windows-deps
cmake --preset windows -DTESSALY_LINUX_STYLE_TOOL="$PWD/build/tools/tessaly-style" >/dev/null
cmake --build --preset windows --parallel "$jobs"

# A fresh prefix is made before the tests start, not by the first of many
# tests at once.
export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
# The dialog layer's tests create real windows: wine needs an X display for
# them, a virtual one unless there is one already.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows --parallel "$jobs" "$@"
fi
ctest --preset windows --parallel "$jobs" "$@"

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
# The test programs' windows are ones that no X window manager manages: with
# none on the display, wine waits 2 seconds for one each time a managed
# window goes away. Only theirs: the end-to-end test runs tessaly.exe under
# a window manager.
ui_tests="windows_dialog_test windows_host_test windows_host_dialog_test windows_ui_driver_test
    windows_platform_ui_test windows_app_dialog_test windows_app_files_test
    windows_effects_dialogs_test windows_scale_test"
added=
for test in $ui_tests; do
    if ! grep -qF "AppDefaults\\\\$test.exe\\\\X11 Driver]" "$WINEPREFIX/user.reg"; then
        wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$test.exe\\X11 Driver" /v Managed /d N /f \
            >/dev/null 2>&1
        added=1
    fi
done
[ -z "$added" ] || wineserver --wait
# One wine server for the whole run (it stays 10 seconds after the last
# process), rather than one started again for every test.
wineserver -p10 || true

# The dialog layer's tests create real windows: wine needs an X display for
# them, a virtual one unless there is one already. The server picks a free
# display number itself (-displayfd), so parallel runs cannot take the same.
if [ -z "${DISPLAY:-}" ]; then
    run=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$run"' EXIT
    for _ in $(seq 100); do
        grep -q . "$run/display" 2>/dev/null && break
        sleep 0.1
    done
    DISPLAY=:$(head -n1 "$run/display")
    export DISPLAY
fi
# The prefix's own processes (services, the desktop window) start once here,
# not inside the first tests' time.
wine cmd /c exit >/dev/null 2>&1 || true
ctest --preset windows --parallel "$jobs" "$@"

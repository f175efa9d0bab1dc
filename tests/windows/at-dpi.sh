#!/usr/bin/env bash
# Runs a test program under wine at another display scale:
#
#   at-dpi.sh DPI PROGRAM EMULATOR...
#
# Wine takes a process's DPI from LogPixels in HKCU\Control Panel\Desktop
# when the process starts: the value is set for the run and put back after
# it (removed when it was not there). The value it had is kept in the
# prefix until then, so that a run killed before it could put it back is
# undone by the next. The program finds the DPI it should run at in
# TESSALY_DPI. Its tests hold the lock "wine_desktop", so no other test's
# windows start meanwhile.
set -uo pipefail
dpi=$1 program=$2
shift 2
prefix=${WINEPREFIX:-$HOME/.wine}
for arg in "$@"; do
    case $arg in WINEPREFIX=*) prefix=${arg#WINEPREFIX=} ;; esac
done
key='HKCU\Control Panel\Desktop'
kept="$prefix/tessaly-logpixels-was"
if [ -f "$kept" ]; then
    was=$(cat "$kept")
else
    was=$("$@" reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
        awk '$1 == "LogPixels" { print $3 }')
    printf '%s' "$was" >"$kept"
fi
put_back() {
    if [ -n "$was" ]; then
        "$@" reg add "$key" /v LogPixels /t REG_DWORD /d "$((was))" /f >/dev/null 2>&1
    else
        "$@" reg delete "$key" /v LogPixels /f >/dev/null 2>&1
    fi && rm -f "$kept"
}
trap 'put_back "$@"' EXIT
"$@" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    { echo "FAIL: could not set LogPixels to $dpi" >&2; exit 1; }
TESSALY_DPI=$dpi "$@" "$program"

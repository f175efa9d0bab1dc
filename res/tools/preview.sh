#!/usr/bin/env bash
# Renders the twelve built-in effect pictures magnified as dot grids into one
# PNG, for looking at them: res/tools/preview.sh [<build dir>] [<png out>]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
out="${2:-$here/../../docs/effect-pictures.png}"
pictures="$here/../pictures"
cmake --build "$build" --target tessaly-resgen >/dev/null
"$build/res/tessaly-resgen" preview "$out" \
    "ROOM=$pictures/room.txt" "NETGET=$pictures/netget.txt" \
    "PROBLEM=$pictures/problem.txt" "QMARK=$pictures/qmark.txt" \
    "WARN=$pictures/warn.txt" "LOGIN=$pictures/login.txt" \
    "ENDAPP=$pictures/endapp.txt" "TIP=$pictures/tip.txt" \
    "MENTAL=$pictures/qmark.txt" "PSERVICE=$pictures/qmark.txt" \
    "WIZARD=$pictures/qmark.txt" "TRAVEL=$pictures/qmark.txt"
echo "$out"

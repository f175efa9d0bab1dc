#!/usr/bin/env bash
# Starts the real program on a virtual X server, waits with xdotool until its
# main window is on the screen with its caption, gives it the keyboard focus,
# presses a real Escape through the X server's test extension and checks that
# the process ends and the window is gone. xdotool waits for the window
# itself, so nothing here waits on a clock. Exits 77 (skipped) without an X
# server or xdotool.
set -u
exe="$1"
for tool in xvfb-run xwininfo xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool missing: skipped"
    exit 77
  fi
done
if [ -z "${TESSALY_SMOKE_INNER:-}" ]; then
  TESSALY_SMOKE_INNER=1 exec timeout 25 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$exe"
fi

export QT_QPA_PLATFORM=xcb
caption='Corvane Style File Compiler'
"$exe" &
pid=$!

if ! wid=$(timeout 15 xdotool search --sync --onlyvisible --name "^$caption"); then
  echo "the main window was never shown"
  kill "$pid" 2>/dev/null
  exit 1
fi
xwininfo -id "$wid" | grep "\"$caption"
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers Escape
# A program that stays open is ended by the outer timeout (exit 124).
wait "$pid"
code=$?
if xwininfo -root -tree | grep -q "\"$caption"; then
  echo "the window is still there"
  exit 1
fi
echo "closed by Escape, exit code $code"
exit "$code"

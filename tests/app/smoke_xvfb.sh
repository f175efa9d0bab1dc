#!/usr/bin/env bash
# Starts the real program on a virtual X server, checks with xwininfo that
# its main window is on the screen with its caption, closes it with Escape
# and checks that the process ends. The program's remote-control hook says
# when its window is exposed and takes the Escape key from standard input,
# so nothing here waits on a clock. Exits 77 (skipped) without an X server.
set -u
exe="$1"
if ! command -v xvfb-run >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "xvfb-run or xwininfo missing: skipped"
  exit 77
fi
if [ -z "${TESSALY_SMOKE_INNER:-}" ]; then
  TESSALY_SMOKE_INNER=1 exec timeout 25 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$exe"
fi

export QT_QPA_PLATFORM=xcb
export TESSALY_REMOTE_CONTROL=1
coproc APP { exec "$exe"; }
pid=$APP_PID

if ! read -r -t 15 line <&"${APP[0]}" || [ "$line" != "shown" ]; then
  echo "the main window was never shown"
  kill "$pid" 2>/dev/null
  exit 1
fi
if ! xwininfo -root -tree | grep '"Corvane Style File Compiler'; then
  echo "no window with the caption on the screen"
  kill "$pid" 2>/dev/null
  exit 1
fi
echo escape >&"${APP[1]}"
wait "$pid"
code=$?
if xwininfo -root -tree | grep -q '"Corvane Style File Compiler'; then
  echo "the window is still there"
  exit 1
fi
echo "closed by Escape, exit code $code"
exit "$code"

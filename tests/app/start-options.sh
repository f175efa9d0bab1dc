#!/usr/bin/env bash
# The program's command line without a display: --help and --version answer
# on standard output with exit status 0 and open no window; an unknown
# option or a second FILE is a usage message on standard error and exit
# status 2. Without a display Qt would abort (134), so any window opened
# shows as a wrong status.
#
#   start-options.sh TESSALY VERSION
set -u
exe="$1" version="$2"
failed=0
check() { # name, expected status, expected text on stdout, on stderr, args...
  local name="$1" want="$2" out_re="$3" err_re="$4"
  shift 4
  local out err code
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@" 2>"$tmp/err")
  code=$?
  err=$(cat "$tmp/err")
  if [ "$code" != "$want" ] || ! grep -Eq -e "$out_re" <<<"$out" || ! grep -Eq -e "$err_re" <<<"$err"; then
    echo "FAILED $name: exit $code (want $want)"
    echo "stdout: $out"
    echo "stderr: $err"
    failed=1
  else
    echo "ok $name: exit $code"
  fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
check help 0 '^Usage: tessaly \[OPTION\] \[FILE\]' '^$' --help
check short-help 0 '--version +show the version' '^$' -h
check version 0 "^tessaly $version\$" '^$' --version
check help-before-a-file 0 '^Usage' '^$' some.json --help
check unknown-option 2 '^$' "unknown option '--frobnicate'" --frobnicate
check unknown-short-option 2 '^$' "^Usage: tessaly" -x
check qt-options-left-to-qt 0 '^Usage' '^$' -platform offscreen -reverse --help
check two-files 2 '^$' "one FILE at most" a.json b.json
exit "$failed"

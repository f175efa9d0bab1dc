#!/usr/bin/env bash
# tessaly.exe's command line under wine: program-start.sh TESSALY_EXE EMULATOR...
set -uo pipefail
exe=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$@" "$exe" --version 2>/dev/null) || fail "--version exited with $?"
printf '%s\n' "$out" | tr -d '\r' | grep -qx 'tessaly [0-9][0-9.]*' || fail "--version printed '$out'"

out=$("$@" "$exe" --help 2>/dev/null) || fail "--help exited with $?"
printf '%s\n' "$out" | tr -d '\r' | head -1 | grep -qx 'Usage: tessaly \[OPTION\] \[FILE\]' ||
    fail "--help printed '$out'"
printf '%s\n' "$out" | grep -q -- '--version' || fail "--help does not name --version"

err=$("$@" "$exe" --no-such-option 2>&1 >/dev/null)
code=$?
[ "$code" = 2 ] || fail "a wrong option exited with $code"
printf '%s\n' "$err" | grep -q "unknown option '--no-such-option'" || fail "a wrong option printed '$err'"
echo "tessaly.exe: --version, --help and a wrong option as expected"

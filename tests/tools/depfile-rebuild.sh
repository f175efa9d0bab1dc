#!/usr/bin/env bash
# The CMake example in examples/cmake builds a copy of the sample style (in a
# folder whose name has a space) with each generator given: the first build
# compiles, a build with nothing changed does nothing, and touching a
# component or an effect picture that only the dependency file names
# compiles again.
# Usage: depfile-rebuild.sh <tessaly-style> <examples folder> <generator>...
set -uo pipefail
tool="$1" examples="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

build() { # <build dir> <what>: "compiled" or "idle", from the build's output
  if ! cmake --build "$1" >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "idle-failed"
    return
  fi
  if grep -q "Compiling sample.style" "$work/build.log"; then echo compiled; else echo idle; fi
}

expect() { # <what> <wanted> <got>
  if [ "$2" = "$3" ]; then
    echo "ok: $1: $3"
  else
    echo "FAIL: $1: expected $2, got $3"
    status=1
  fi
}

for generator in "$@"; do
  source="$work/$generator/sample style"
  out="$work/$generator/build"
  mkdir -p "$source"
  cp "$examples/sample/"* "$source/"
  if ! cmake -S "$examples/cmake" -B "$out" -G "$generator" -DTESSALY_STYLE="$tool" \
    -DSTYLE_SOURCE="$source" >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    exit 1
  fi
  style="$out/sample.style"
  expect "$generator: first build" compiled "$(build "$out")"
  [ -s "$style" ] || { echo "FAIL: $generator: no style file"; status=1; }
  expect "$generator: nothing changed" idle "$(build "$out")"
  for input in colors.txt netget.bmp sample.json; do
    # The style is made older than the input instead of waiting for the clock.
    touch -d '-1 minute' "$style"
    touch "$source/$input"
    expect "$generator: $input touched" compiled "$(build "$out")"
    expect "$generator: nothing changed after $input" idle "$(build "$out")"
  done
done
exit "$status"

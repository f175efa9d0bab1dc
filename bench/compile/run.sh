#!/usr/bin/env bash
# Runs the compile benchmark from build/ or $BUILD_DIR (builds nothing) and prints its table.
# Extra arguments go to compile_bench: --size 96M --rounds 5 --memory 16M,512M
# --picture (picture rows as a third kind of stretch beside random bytes and text).
# It takes some minutes; run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/../.."
# BUILD_DIR picks another build folder (default build/).
bin=${BUILD_DIR:-build}/bench/compile/compile_bench
if [[ ! -x $bin ]]; then
    echo "$bin is missing: build first (scripts/build.sh)" >&2
    exit 1
fi
exec "$bin" "$@"

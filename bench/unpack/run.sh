#!/usr/bin/env bash
# Runs the unpack memory benchmark from build/ or $BUILD_DIR (builds nothing).
# Extra arguments go to unpack_bench: --size 512M --dir FOLDER.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${BUILD_DIR:-build}/bench/unpack/unpack_bench
if [[ ! -x $bin ]]; then
    echo "$bin is missing: build first (scripts/build.sh)" >&2
    exit 1
fi
exec "$bin" "$@"

#!/usr/bin/env bash
# Runs the preview benchmarks from build/ or $BUILD_DIR (builds nothing):
# frames per second of preview -o FOLDER beside libpng alone (extra
# arguments go to it: --frames N --dir FOLDER, a folder on the disk to
# measure), then one preview tick.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}/bench/preview
for bin in "$build/bench_preview_frames" "$build/bench_preview_tick"; do
    if [[ ! -x $bin ]]; then
        echo "$bin is missing: build first (scripts/build.sh)" >&2
        exit 1
    fi
done
"$build/bench_preview_frames" "$@"
"$build/bench_preview_tick" --benchmark_min_time=0.1

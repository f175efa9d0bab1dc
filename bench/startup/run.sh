#!/usr/bin/env bash
# Start-up cost of the batch compiler: `tessaly-style --version`, a whole
# process from exec to exit, beside the floor of starting any program
# (`true`) and the desktop program's `tessaly --version` (Qt's libraries), in
# one run, interleaved so that the machine's load falls on all alike.
# Prints each command's median, fastest and slowest of N runs (default 300).
# Reads build/ or $BUILD_DIR (builds nothing). Target: tessaly-style ≤ 3 ms.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
runs=${1:-300}
for bin in "$build/tools/tessaly-style" "$build/app/tessaly"; do
  [[ -x $bin ]] || { echo "$bin is missing: build first (scripts/build.sh)" >&2; exit 1; }
done
exec /usr/bin/python3 - "$runs" "$(command -v true)" "$build/tools/tessaly-style" "$build/app/tessaly" <<'PY'
import statistics, subprocess, sys, time
runs = int(sys.argv[1])
commands = {"true (floor)": [sys.argv[2]],
            "tessaly-style --version": [sys.argv[3], "--version"],
            "tessaly --version": [sys.argv[4], "--version"]}
times = {name: [] for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times[name].append((time.perf_counter() - start) * 1000)
print(f"{'command':28} {'median ms':>10} {'fastest':>8} {'slowest':>8}   ({runs} runs each)")
for name, t in times.items():
    print(f"{name:28} {statistics.median(t):10.2f} {min(t):8.2f} {max(t):8.2f}")
print("target: tessaly-style --version median <= 3 ms")
PY

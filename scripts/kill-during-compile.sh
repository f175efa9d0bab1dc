#!/usr/bin/env bash
# Ends a large compile at random moments and reports what each run left:
# files in the temporary folder, files beside the output, and whether the
# output is the old file or the complete new one. Run by hand (it takes a
# few minutes and a few hundred MiB of disk), never from ctest.
#
#   scripts/kill-during-compile.sh [RUNS] [SIGNAL] [MiB]
#
# RUNS defaults to 20, SIGNAL to KILL, the component's size to 200 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20}" signal="${2:-KILL}" mib="${3:-200}"
tool="$PWD/build/tools/tessaly-style"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/out"
# Text-like bytes: the deflate has real work, the size is exact.
python3 - "$work/large.avi" "$mib" <<'PY'
import random, sys
random.seed(7)
words = [bytes(random.choices(b"etaoinshrdlu ", k=random.randint(2, 9))) for _ in range(4096)]
block = b" ".join(random.choices(words, k=300000))[: 1 << 20]
with open(sys.argv[1], "wb") as f:
    for _ in range(int(sys.argv[2])):
        f.write(block)
PY
compile() { TMPDIR="$work/tmp" "$tool" compile --large-avi "$work/large.avi" -o "$1"; }

start=$(date +%s.%N)
compile "$work/new.style"
seconds=$(echo "$(date +%s.%N) - $start" | bc)
new=$(sha256sum <"$work/new.style" | cut -d' ' -f1)
printf 'old file' >"$work/out/target.style"
old=$(sha256sum <"$work/out/target.style" | cut -d' ' -f1)
echo "one compile: ${seconds}s; killing with SIG$signal at random moments in it"

clean=0
for ((i = 1; i <= runs; i++)); do
  delay=$(python3 -c "import random; print(round(random.uniform(0, $seconds), 3))")
  # A background job of a script starts with SIGINT ignored; the wrapper
  # gives the compile the default action back, as a terminal's job has.
  TMPDIR="$work/tmp" python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$tool" compile --large-avi "$work/large.avi" \
    -o "$work/out/target.style" &
  pid=$!
  sleep "$delay"
  kill -s "$signal" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null && status=0 || status=$?
  left_tmp=$(find "$work/tmp" -mindepth 1 | wc -l)
  beside=$(find "$work/out" -mindepth 1 ! -name target.style | wc -l)
  got=$(sha256sum <"$work/out/target.style" | cut -d' ' -f1)
  case "$got" in
    "$old") state=old ;;
    "$new") state=new ;;
    *) state=OTHER ;;
  esac
  echo "run $i: signal after ${delay}s, exit $status, temporary folder $left_tmp, beside the output $beside, output $state"
  [ "$left_tmp" = 0 ] && [ "$beside" = 0 ] && [ "$state" != OTHER ] && clean=$((clean + 1))
  rm -rf "$work/tmp"/* "$work/out"/.??* 2>/dev/null || true
  printf 'old file' >"$work/out/target.style"
done
echo "$clean of $runs runs left nothing behind and the old or the complete new file"

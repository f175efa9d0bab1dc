#!/usr/bin/env bash
# A hostile neighbour against the compile's temporary files: another user
# ("nobody") swaps every file that appears in a shared folder for a link to
# a file only root may write, while root compiles into that folder (or with
# TMPDIR there). Reports in how many runs the root-only file was written
# through a link. Run by hand as root, never from ctest.
#
#   scripts/symlink-race.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || {
  echo "run as root: the attacker is another user"
  exit 1
}
runs="${1:-100}"
tool="$PWD/build/tools/tessaly-style"
work=$(mktemp -d)
attacker=
trap '[ -n "$attacker" ] && kill "$attacker" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/shared" "$work/private"
chmod 777 "$work/shared" # world-writable, not sticky
printf 'root only' >"$work/private/victim"
chmod 600 "$work/private/victim"
head -c $((8 << 20)) /dev/urandom >"$work/private/bitmap.bmp"

# Replaces every file of the folder that is no link (and not the style file
# itself) by a link to the victim, as fast as it can.
cat >"$work/attacker.py" <<'PY'
import os, sys
folder, victim = sys.argv[1], sys.argv[2]
swapped = 0
while True:
    try:
        names = os.listdir(folder)
    except OSError:
        continue
    for name in names:
        path = os.path.join(folder, name)
        if name == "out.style" or os.path.islink(path):
            continue
        try:
            os.unlink(path)
            os.symlink(victim, path)
            swapped += 1
            with open(folder + "/../swaps", "w") as f:
                f.write(str(swapped))
        except OSError:
            pass
PY
chmod 777 "$work"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  /usr/bin/python3 "$work/attacker.py" "$work/shared" "$work/private/victim" &
attacker=$!
sleep 0.5

race() { # $1: label, then the compile's environment and arguments
  local label="$1" written=0 failed=0 before
  shift
  before=$(cat "$work/swaps" 2>/dev/null || echo 0)
  for ((i = 1; i <= runs; i++)); do
    printf 'root only' >"$work/private/victim"
    env "$@" >/dev/null 2>>"$work/errors.txt" || failed=$((failed + 1))
    [ "$(cat "$work/private/victim")" = 'root only' ] || written=$((written + 1))
    find "$work/shared" -mindepth 1 -type l -delete
  done
  echo "$label: victim written through a link in $written of $runs runs;" \
    "$failed compiles failed; the attacker swapped $(($(cat "$work/swaps" 2>/dev/null || echo 0) - before)) files"
}
# The control: a writer that creates its file and opens it again by name,
# as the compile once did, loses to the attacker.
race "control: create, close, reopen by name" \
  sh -c "printf x >'$work/shared/naive.tmp'; sleep 0.02; printf y >'$work/shared/naive.tmp'"
printf 'an older style file' >"$work/shared/out.style"
race "output in the shared folder, replacing a file there" \
  TMPDIR="$work/private" "$tool" compile --bitmap "$work/private/bitmap.bmp" \
  -o "$work/shared/out.style"
race "TMPDIR in the shared folder" \
  TMPDIR="$work/shared" "$tool" compile --bitmap "$work/private/bitmap.bmp" \
  -o "$work/private/out.style"
# A sticky shared folder (as /tmp): the attacker cannot touch root's files
# there, and its link planted at the output path is not followed.
mkdir -p "$work/sticky"
chmod 1777 "$work/sticky"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  ln -s "$work/private/victim" "$work/sticky/out.style"
sticky_written=0 sticky_failed=0
for ((i = 1; i <= runs; i++)); do
  printf 'root only' >"$work/private/victim"
  TMPDIR="$work/sticky" "$tool" compile --bitmap "$work/private/bitmap.bmp" \
    -o "$work/sticky/out.style" >/dev/null 2>>"$work/errors.txt" ||
    sticky_failed=$((sticky_failed + 1))
  [ "$(cat "$work/private/victim")" = 'root only' ] || sticky_written=$((sticky_written + 1))
done
echo "sticky shared folder, the attacker's link at the output path: victim written in" \
  "$sticky_written of $runs runs; $sticky_failed compiles failed"
echo "what the failed compiles said:"
grep -v "Couldn't" "$work/errors.txt" | sort | uniq -c | sort -rn | head -n 6 || true

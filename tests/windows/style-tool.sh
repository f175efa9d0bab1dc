#!/usr/bin/env bash
# tessaly-style.exe under wine against the Linux build's tessaly-style:
#
#   style-tool.sh <tessaly-style.exe> <Linux tessaly-style> <emulator...>
#
# In a folder named "Café 東京": the sample and a 20 MiB style compile to
# the same bytes on both systems; verify, list --json, dump, check and a
# preview GIF agree; unpack and compile again gives the same bytes; -o -
# gives the bytes of a file; an existing output is replaced; a compile
# killed under wine leaves the old file and no temporary file.
set -euo pipefail
exe=$(realpath "$1") linux=$(realpath "$2")
shift 2
emulator=("$@")
[ -x "$linux" ] || { echo "no Linux tessaly-style at $linux: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/Café 東京"
mkdir -p "$folder"
cp -r "$source_dir/examples/sample/." "$folder/"
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
win() { "${emulator[@]}" "$exe" "$@"; }

# The sample, by a path relative to the current folder and by a whole one.
"$linux" compile "$folder/sample.json" -o "$work/linux.style"
win compile "Café 東京/sample.json" -o "Café 東京/windows.style"
cmp "$work/linux.style" "$folder/windows.style" || fail "the sample differs"
win compile "$folder/sample.json" -o - > "$work/stdout.style"
cmp "$work/linux.style" "$work/stdout.style" || fail "-o - differs from the file"

# A 20 MiB style: a bitmap of random pixels, which deflate cannot shrink.
python3 - "$folder/big.bmp" <<'PY'
import os, struct, sys
w, h = 2600, 2690
row = (w * 3 + 3) & ~3
pixels = os.urandom(row * h)
header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], 'wb').write(header + info + pixels)
PY
sed 's/"bitmap": "bitmap.bmp"/"bitmap": "big.bmp"/' "$folder/sample.json" > "$folder/big.json"
"$linux" compile "$folder/big.json" -o "$work/big-linux.style"
win compile "Café 東京/big.json" -o "Café 東京/big.style"
[ "$(stat -c %s "$folder/big.style")" -ge $((20 << 20)) ] || fail "the big style is not 20 MiB"
cmp "$work/big-linux.style" "$folder/big.style" || fail "the 20 MiB style differs"

# Both systems read both files alike.
for style in "$work/linux.style" "$folder/big.style"; do
    name=Café\ 東京/$(basename "$style")
    [ "$style" = "$work/linux.style" ] && cp "$style" "$folder/linux.style" && name="Café 東京/linux.style"
    win verify "$name" > /dev/null || fail "verify under wine refuses $name"
    "$linux" verify "$work/$name" > /dev/null || fail "verify refuses $name"
    diff <(win list "$name" --json) <("$linux" list "$name" --json) || fail "list --json differs"
done

# The read commands and the preview: unpack and compile again gives the
# same bytes; dump, check and a preview GIF are the Linux build's.
win unpack "Café 東京/windows.style" -o "Café 東京/unpacked" > /dev/null
win compile "Café 東京/unpacked/style.json" -o "Café 東京/again.style"
cmp "$work/linux.style" "$folder/again.style" || fail "unpack and compile again differs"
cmp <(win dump "Café 東京/windows.style") <("$linux" dump "$folder/windows.style") ||
    fail "dump differs"
cmp <(win check "Café 東京/sample.json" | tr '\\' /) <(cd "$work" && "$linux" check "Café 東京/sample.json") ||
    fail "check differs"
win preview "Café 東京/sample.json" NETGET --ticks 8 -o "Café 東京/netget.gif"
"$linux" preview "$folder/sample.json" NETGET --ticks 8 -o "$work/netget.gif"
cmp "$work/netget.gif" "$folder/netget.gif" || fail "the preview GIF differs"

# An existing output is replaced.
cp "$folder/big.style" "$folder/replaced.style"
win compile "Café 東京/sample.json" -o "Café 東京/replaced.style"
cmp "$work/linux.style" "$folder/replaced.style" || fail "an existing output was not replaced"

# Killed while it writes: the old file stays, no temporary file is left.
cp "$work/linux.style" "$folder/killed.style"
# Not through win(): $! must be the process itself, not a subshell.
"${emulator[@]}" "$exe" compile "Café 東京/big.json" -o "Café 東京/killed.style" --jobs 1 &
pid=$!
for _ in $(seq 1 1000); do
    ls -A "$folder" | grep -q '^\.TY.*\.tmp$' && break
    sleep 0.01
done
ls -A "$folder" | grep -q '^\.TY.*\.tmp$' || fail "the compile never began its output"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
for _ in $(seq 1 100); do
    ls -A "$folder" | grep -q '\.tmp$' || break
    sleep 0.05
done
leftover=$(ls -A "$folder" | grep '\.tmp$' || true)
[ -z "$leftover" ] || fail "temporary files left: $leftover"
if ! cmp -s "$work/linux.style" "$folder/killed.style"; then
    cmp -s "$work/big-linux.style" "$folder/killed.style" &&
        fail "the compile ended before it was killed"
    fail "the killed compile lost the old file"
fi
echo "tessaly-style.exe: the sample, -o -, 20 MiB, verify, list --json, unpack, dump, check, preview, replace and kill agree"

#!/usr/bin/env bash
# The style file's MIME type: update-mime-database builds a database from
# the package's XML without a complaint, and Qt's MIME database then knows a
# compiled style by its name and, without a name, by its zlib header, while
# other files keep their types.
# Usage: mime-type.sh <mime xml> <tessaly-style> <mime_type_of> <sample manifest>
set -euo pipefail
xml="$1" tool="$2" lookup="$3" manifest="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/share/mime/packages"
cp "$xml" "$work/share/mime/packages/tessaly.xml"
cp /usr/share/mime/packages/freedesktop.org.xml "$work/share/mime/packages/"
export XDG_DATA_HOME="$work/share" XDG_DATA_DIRS="$work/share"
if ! update-mime-database "$work/share/mime" >"$work/update.log" 2>&1 || [ -s "$work/update.log" ]; then
  echo "update-mime-database did not take the package:"
  cat "$work/update.log"
  exit 1
fi

"$tool" compile "$manifest" -o "$work/sample.style"
cp "$work/sample.style" "$work/unnamed"
printf 'StandardBk:255,255,255\r\n' >"$work/colors.txt"

mapfile -t types < <("$lookup" "$work/sample.style" "$work/unnamed" "$work/colors.txt")
status=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "$1: expected $2, got $3"
    status=1
  else
    echo "$1: $3"
  fi
}
expect "sample.style" application/x-tessaly-style "${types[0]:-}"
expect "the same bytes without a name" application/x-tessaly-style "${types[1]:-}"
expect "colors.txt" text/plain "${types[2]:-}"
exit "$status"

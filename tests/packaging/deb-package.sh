#!/usr/bin/env bash
# The Debian package: cpack builds it from this build folder; dpkg-shlibdeps
# has filled in its dependencies; it holds every file a desktop needs;
# unpacked into a root of its own (dpkg -x), both programs run from there and
# find their libraries, the packaged compiler writes the same style file as
# the built one, and the installed tree passes AppStream's check; lintian
# finds no error in it.
# Usage: deb-package.sh <build dir> <tessaly-style as built> <sample manifest>
set -euo pipefail
build="$1" built_tool="$2" manifest="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb="$(find "$work/out" -maxdepth 1 -name 'tessaly_*.deb')"
[ -f "$deb" ] || { cat "$work/cpack.log"; echo "cpack made no package"; exit 1; }
echo "package: $(basename "$deb")"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6widgets6 zlib1g; do
  grep -q "\b$library (>=" <<<"$depends" || fail "Depends does not name $library"
done
# The compound file is our own: libgsf is a test oracle, never a dependency.
! grep -q "libgsf" <<<"$depends" || fail "Depends names libgsf"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/tessaly /usr/bin/tessaly-style \
  /usr/share/applications/tessaly.desktop \
  /usr/share/metainfo/org.corvane.Tessaly.metainfo.xml \
  /usr/share/mime/packages/tessaly.xml \
  /usr/share/icons/hicolor/48x48/apps/tessaly.png \
  /usr/share/icons/hicolor/256x256/apps/tessaly.png \
  /usr/share/man/man1/tessaly.1.gz /usr/share/man/man1/tessaly-style.1.gz \
  /usr/share/bash-completion/completions/tessaly-style \
  /usr/share/zsh/vendor-completions/_tessaly \
  /usr/share/tessaly/manifest.schema.json \
  /usr/share/doc/tessaly/copyright /usr/share/doc/tessaly/changelog.gz; do
  grep -qx "$file" "$work/files" || fail "the package has no $file"
done

root="$work/root"
dpkg -x "$deb" "$root"
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work"
"$root/usr/bin/tessaly-style" --version | grep -q '^tessaly-style [0-9]' || fail "tessaly-style --version"
"$root/usr/bin/tessaly-style" compile "$manifest" -o "$work/packaged.style" || fail "the packaged compile"
"$built_tool" compile "$manifest" -o "$work/built.style"
cmp "$work/packaged.style" "$work/built.style" || fail "the packaged compiler writes another file"
"$root/usr/bin/tessaly-style" schema | cmp - "$root/usr/share/tessaly/manifest.schema.json" ||
  fail "the installed schema is not the one tessaly-style schema writes"

for program in tessaly tessaly-style; do
  if ldd "$root/usr/bin/$program" | grep 'not found'; then
    fail "$program misses libraries"
  fi
done
# The program has no quick exit: it must still be running its dialog after
# start-up, which timeout ends (124).
code=0
QT_QPA_PLATFORM=offscreen timeout 2 "$root/usr/bin/tessaly" >"$work/tessaly.log" 2>&1 || code=$?
if [ "$code" != 124 ]; then
  cat "$work/tessaly.log"
  fail "the packaged tessaly ended on its own with $code"
fi

appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

code=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || code=$?
grep -v 'root privileges' "$work/lintian.log" || true
[ "$code" = 0 ] || fail "lintian reports errors"
exit "$status"

#!/usr/bin/env bash
# Builds the libraries the Windows cross build needs and Debian ships no
# mingw package of (libpng, giflib, libjpeg-turbo) as static libraries, from
# Debian's own source packages with Debian's patches applied; the
# header-only nlohmann-json of nlohmann-json3-dev is copied beside them, so
# that the cross build finds it without /usr/include, whose system headers
# are not Windows'.
#
#   scripts/build-mingw-deps.sh [PREFIX]     (default: build-windows-deps)
#
# The sources are found through this machine's apt configuration: a private
# apt set-up under PREFIX/apt adds "deb-src" for the very URIs, suites and
# components (and signing keys) the system's sources name, and
# `apt-get source --download-only` fetches each package, checked against the
# signed index. dpkg-source -x unpacks it and applies Debian's patches; the
# mingw-w64 compilers of cmake/toolchain-mingw64.cmake build it into
# PREFIX/usr (include/, lib/). A package already built at the same version
# is kept, so a second run only checks.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
prefix=$(realpath -m "${1:-build-windows-deps}")
host=x86_64-w64-mingw32
cc=$host-gcc-posix
toolchain=$root/cmake/toolchain-mingw64.cmake
packages=(libpng1.6 giflib libjpeg-turbo)
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

mkdir -p "$prefix"/{apt/lists/partial,apt/cache/archives/partial,apt/sources.list.d,src,usr/include,usr/lib}
apt_opts=(-o "Dir::Etc::SourceList=$prefix/apt/sources.list"
          -o "Dir::Etc::SourceParts=$prefix/apt/sources.list.d"
          -o "Dir::State::Lists=$prefix/apt/lists"
          -o "Dir::Cache=$prefix/apt/cache"
          -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")

# deb-src lines for every "deb" source of the system, one-line and deb822.
write_sources() {
    {
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f"
        done
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            # Each stanza: Types/URIs/Suites/Components/Signed-By.
            awk 'function flush() {
                     if (types ~ /(^| )deb( |$)/ && uris != "")
                         for (u in U) for (s in S)
                             printf "deb-src %s%s %s %s\n", signed, U[u], S[s], comps
                     types = uris = comps = signed = ""; delete U; delete S
                 }
                 /^[[:space:]]*$/ { flush(); next }
                 /^#/ { next }
                 /^Types:/ { types = substr($0, 8) }
                 /^URIs:/ { uris = substr($0, 6); split(uris, U, " ") }
                 /^Suites:/ { split(substr($0, 8), S, " ") }
                 /^Components:/ { comps = substr($0, 12) }
                 /^Signed-By:/ { signed = "[signed-by=" substr($0, 11) "] "; gsub(/\[signed-by= */, "[signed-by=", signed) }
                 END { flush() }' "$f"
        done
    } | sed 's/[[:space:]]\+/ /g' | sort -u > "$prefix/apt/sources.list.new"
    if ! cmp -s "$prefix/apt/sources.list.new" "$prefix/apt/sources.list" 2>/dev/null; then
        mv "$prefix/apt/sources.list.new" "$prefix/apt/sources.list"
        rm -f "$prefix/apt/updated"
    else
        rm -f "$prefix/apt/sources.list.new"
    fi
}

# The versions of a source package the suites hold, newest first.
versions() {
    apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' |
        sort -u | sort -r -V
}

# Fetches the newest version of a source package that a mirror serves (a
# mirror may lack the newest one's files for a while) into src/; prints the
# version.
fetch() {
    local name=$1 version
    for version in $(versions "$name"); do
        if [ -f "$prefix/src/${name}_${version#*:}.dsc" ] ||
            (cd "$prefix/src" && apt-get "${apt_opts[@]}" source --download-only \
                "$name=$version" >/dev/null 2>"$prefix/src/$name.log"); then
            echo "$version"
            return 0
        fi
    done
    echo "build-mingw-deps: cannot fetch the source package $name (see $prefix/src/$name.log)" >&2
    return 1
}

# Unpacks a fetched source package into src/<name>-<version>/, Debian's
# patches applied (the files were checked against the signed index when
# they were fetched).
unpack() {
    local name=$1 version=$2 dir=$prefix/src/$1-${2#*:}
    if [ ! -d "$dir" ]; then
        rm -rf "$dir.tmp"
        dpkg-source --no-check -x "$prefix/src/${name}_${version#*:}.dsc" "$dir.tmp" >/dev/null
        mv "$dir.tmp" "$dir"
    fi
    echo "$dir"
}

build_libpng() {
    local dir=$1
    cmake -S "$dir" -B "$dir/build-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix/usr" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
    cmake --build "$dir/build-mingw" --parallel "$jobs" >/dev/null
    cmake --install "$dir/build-mingw" >/dev/null
}

build_giflib() {
    # The library's eight sources, as its Makefile builds them.
    local dir=$1 out=$1/build-mingw
    mkdir -p "$out"
    local objects=()
    for src in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
        [ -f "$dir/$src.c" ] || continue
        $cc -O2 -std=gnu99 -Wno-format-truncation -c "$dir/$src.c" -o "$out/$src.o"
        objects+=("$out/$src.o")
    done
    rm -f "$out/libgif.a"
    $host-ar rcs "$out/libgif.a" "${objects[@]}"
    install -m 644 "$out/libgif.a" "$prefix/usr/lib/"
    install -m 644 "$dir/gif_lib.h" "$prefix/usr/include/"
}

build_libjpeg_turbo() {
    local dir=$1
    cmake -S "$dir" -B "$dir/build-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix/usr" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JPEG8=OFF -Wno-dev >/dev/null
    cmake --build "$dir/build-mingw" --parallel "$jobs" --target jpeg-static >/dev/null
    install -m 644 "$dir/build-mingw/libjpeg.a" "$prefix/usr/lib/"
    install -m 644 "$dir/jpeglib.h" "$dir/jerror.h" "$dir/jmorecfg.h" \
        "$dir/build-mingw/jconfig.h" "$prefix/usr/include/"
}

# nlohmann-json: its headers and CMake package, with the prefix as its root.
json_cmake=/usr/share/cmake/nlohmann_json
if [ -d /usr/include/nlohmann ] && [ -d "$json_cmake" ] &&
    ! diff -rq /usr/include/nlohmann "$prefix/usr/include/nlohmann" >/dev/null 2>&1; then
    rm -rf "$prefix/usr/include/nlohmann" "$prefix/usr/share/cmake/nlohmann_json"
    mkdir -p "$prefix/usr/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/usr/include/"
    cp -r "$json_cmake" "$prefix/usr/share/cmake/"
fi

write_sources
if [ ! -f "$prefix/apt/updated" ]; then
    apt-get "${apt_opts[@]}" update >/dev/null
    touch "$prefix/apt/updated"
fi
for name in "${packages[@]}"; do
    stamp=$prefix/usr/.built-$name
    # Built before from a version the suites still hold: kept.
    if [ -f "$stamp" ] && versions "$name" | grep -qxF "$(cat "$stamp")"; then
        continue
    fi
    version=$(fetch "$name")
    echo "build-mingw-deps: $name $version"
    dir=$(unpack "$name" "$version")
    case $name in
        libpng1.6) build_libpng "$dir" ;;
        giflib) build_giflib "$dir" ;;
        libjpeg-turbo) build_libjpeg_turbo "$dir" ;;
    esac
    echo "$version" > "$stamp"
done

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tessaly
# needs. Installs only what is missing, so a second run is quick.
set -euo pipefail

packages=(
  # toolchain and build
  g++ cmake ninja-build make pkg-config clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev zlib1g-dev libgsf-1-dev libgif-dev libpng-dev
  libjpeg62-turbo-dev nlohmann-json3-dev
  # the Windows cross build and its tests under wine
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  libz-mingw-w64-dev wine wine64
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3 python3-olefile
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core time pigz openbox
  libgsf-bin 7zip ffmpeg python3-jsonschema
  # man pages, desktop files, the package and their validators
  scdoc desktop-file-utils appstream shared-mime-info dpkg-dev lintian zsh
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -eu

packages=(
    build-essential cmake ninja-build pkg-config patch
    juce-modules-source libjack-jackd2-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils xdotool
    fonts-bebas-neue imagemagick
    g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
    dpkg-dev lintian desktop-file-utils nsis unzip
    ardour
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds libpng and libjpeg-turbo for 64-bit Windows (static, with MinGW-w64) from Debian's own source
# packages, into a prefix that the Windows build finds them in. Debian packages zlib for MinGW
# (libz-mingw-w64-dev) but not these two, and its JUCE uses the system's image libraries instead of its
# bundled ones. A prefix that is complete is kept: a second run does nothing.
#   bash scripts/build-windows-deps.sh [PREFIX]     (default build/windows-deps)
set -eu
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build/windows-deps}")
prefix="$root/prefix"
stamp="$prefix/.complete"
[ -f "$stamp" ] && exit 0

toolchain="$PWD/cmake/x86_64-w64-mingw32.cmake"
work="$root/work"
rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# apt's own state for the source index only: the machine's apt configuration is neither needed nor touched.
mirror=${MORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    > "$work/apt/sources.list"
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/none"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)"
)
apt-get "${apt_options[@]}" -qq update
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source libpng1.6 libjpeg-turbo > /dev/null)

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
configure() { cmake -S "$1" -B "$2" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "${@:3}" > "$2.log"; }

png_src=$(echo "$work"/src/libpng1.6-*/)
configure "$png_src" "$work/png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
cmake --build "$work/png" -j "$jobs" > /dev/null
cmake --install "$work/png" > /dev/null

# No SIMD (it needs nasm, and the plug-in decodes no JPEG on the audio path); no TurboJPEG API.
jpeg_src=$(echo "$work"/src/libjpeg-turbo-*/)
configure "$jpeg_src" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
cmake --build "$work/jpeg" -j "$jobs" --target jpeg-static > /dev/null
install -d "$prefix/include" "$prefix/lib"
install -m 644 "$work/jpeg/libjpeg.a" "$prefix/lib/"
# JUCE's loader asks for the library's internals (JPEG_INTERNALS), and declares "boolean" itself in the
# namespace it includes jpeglib.h in: the typedef must not be skipped because windows.h came first.
install -m 644 "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" \
    "$work/jpeg/jconfig.h" "$prefix/include/"
sed -i -e '/#ifndef __RPCNDR_H__/{N;N;s/#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
    "$prefix/include/jconfig.h"
if grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h" || ! grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"; then
    echo "jconfig.h of libjpeg-turbo no longer has the expected boolean typedef" >&2
    exit 1
fi

rm -rf "$work"
touch "$stamp"
echo "Windows libraries built into $prefix"

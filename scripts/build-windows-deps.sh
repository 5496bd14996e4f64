#!/usr/bin/env bash
# Builds libpng and libjpeg-turbo for 64-bit Windows (static, with MinGW-w64) from Debian's own source
# packages, into a prefix that the Windows build finds them in. Debian packages zlib for MinGW
# (libz-mingw-w64-dev) but not these two, and its JUCE uses the system's image libraries instead of its
# bundled ones. Their licences go into the prefix too (share/licenses), for the Windows packages to carry.
# A prefix that is complete is kept: a second run does nothing.
#   bash scripts/build-windows-deps.sh [PREFIX]     (default build/windows-deps)
set -eu
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build/windows-deps}")
prefix="$root/prefix"
stamp="$prefix/.complete"
notices="$prefix/share/licenses"
[ -f "$stamp" ] && [ -d "$notices" ] && exit 0

toolchain="$PWD/cmake/x86_64-w64-mingw32.cmake"
work="$root/work"
rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# apt's own state for the source index only, in the work folder: the machine's apt configuration is read
# for the archives it names, never changed. MORVANE_DEBIAN_MIRROR names another archive instead.
if [ -n "${MORVANE_DEBIAN_MIRROR:-}" ]; then
    archives="$MORVANE_DEBIAN_MIRROR -"
else
    archives=$(bash tools/packaging/debian-archives.sh bookworm)
fi
if [ -z "$archives" ]; then
    echo "apt's configuration names no archive for bookworm: set MORVANE_DEBIAN_MIRROR" >&2
    exit 1
fi
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/none"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)"
)
# Each archive in turn, until one gives both source packages.
fetched=""
while read -r archive keyring; do
    [ "$keyring" = - ] && keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    echo "deb-src [signed-by=$keyring] $archive bookworm main" > "$work/apt/sources.list"
    rm -rf "$work/src" && mkdir "$work/src"
    # apt-get must not read the list of archives that this loop reads.
    if apt-get "${apt_options[@]}" -qq update < /dev/null &&
        (cd "$work/src" && apt-get "${apt_options[@]}" -qq source libpng1.6 libjpeg-turbo < /dev/null > /dev/null); then
        fetched=$archive
        break
    fi
    echo "no source packages from $archive" >&2
done <<< "$archives"
[ -n "$fetched" ] || { echo "none of the archives gave libpng1.6 and libjpeg-turbo's sources" >&2; exit 1; }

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

# The notices as the sources built here carry them.
install -D -m 644 "$png_src/LICENSE" "$notices/libpng/LICENSE"
install -D -m 644 "$jpeg_src/LICENSE.md" "$notices/libjpeg-turbo/LICENSE.md"
install -D -m 644 "$jpeg_src/README.ijg" "$notices/libjpeg-turbo/README.ijg"

rm -rf "$work"
touch "$stamp"
echo "Windows libraries built into $prefix"

#!/usr/bin/env bash
# Checks the Linux packages that CPack made in a build tree, without installing anything on this machine:
# lintian finds no error or warning in the .deb, its Depends came from dpkg-shlibdeps, its files are those
# of linux-files.txt and so are the .tar.gz's and those of `cmake --install`; the desktop entry passes
# desktop-file-validate, its icon is in the package; the copyright file is in the machine-readable format
# and names every part that components.txt lists for it, and those parts are the ones compiled into the
# binaries; the bundle unpacked from the .deb passes the host check.
#   bash tools/packaging/check-linux-packages.sh BUILD_DIR HOST_CHECK
set -u
build=$(realpath "$1")
host_check=$2
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/morvane_${version}_amd64.deb"
tgz="$build/morvane_${version}_amd64.tar.gz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=notices.sh
. "$here/notices.sh"

# Regular files and links only, as usr/...; folders follow from them.
sort "$here/linux-files.txt" > "$work/expected"
compare_files() { # NAME LISTING
    if diff -u "$work/expected" "$2" > "$work/diff"; then
        echo "ok: $1 holds the expected files"
    else
        fail "$1 does not hold the expected files (- missing, + unexpected):"
        tail -n +3 "$work/diff"
    fi
}

for package in "$deb" "$tgz"; do
    [ -f "$package" ] || { fail "no package $package"; echo "$failures check(s) failed"; exit 1; }
done

# lintian as root says so on stderr; that notice alone is not a finding.
if lintian --fail-on error,warning "$deb" > "$work/lintian" 2>&1; then
    echo "ok: lintian finds no error or warning"
else
    fail "lintian:"
    grep -v 'running with root privileges' "$work/lintian"
fi

# cpack still succeeds without dpkg-shlibdeps, leaving Depends out.
depends=$(dpkg-deb -f "$deb" Depends)
if [[ "$depends" == *libc6* ]]; then
    echo "ok: Depends: $depends"
else
    fail "Depends is '$depends', not the libraries the binaries link"
fi

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort > "$work/deb-files"
compare_files "$(basename "$deb")" "$work/deb-files"

top=$(tar tzf "$tgz" | head -n 1 | cut -d / -f 1)
tar tvzf "$tgz" | awk '$1 !~ /^d/ { print $6 }' | sed "s|^$top/||" | sort > "$work/tgz-files"
compare_files "$(basename "$tgz")" "$work/tgz-files"

cmake --install "$build" --prefix "$work/prefix/usr" > /dev/null
(cd "$work/prefix" && find . ! -type d | sed 's|^\./||' | sort) > "$work/install-files"
compare_files "cmake --install" "$work/install-files"

root="$work/deb"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/morvane.desktop"
# desktop-file-validate exits 0 on errors it calls not yet fatal: any message counts.
if [ -f "$entry" ] && messages=$(desktop-file-validate "$entry" 2>&1) && [ -z "$messages" ]; then
    echo "ok: desktop-file-validate accepts the desktop entry"
else
    fail "desktop-file-validate on the desktop entry: ${messages:-no entry}"
fi
icon=$(sed -n 's/^Icon=//p' "$entry" 2>/dev/null)
if [ -n "$icon" ] && compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.*" > /dev/null; then
    echo "ok: the entry's icon '$icon' is in the package"
else
    fail "the entry's icon '$icon' is not in the package's hicolor theme"
fi
if [ -x "$root/usr/bin/$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null | cut -d ' ' -f 1)" ]; then
    echo "ok: the entry starts /usr/bin/morvane"
else
    fail "the entry's Exec is not a program in /usr/bin"
fi
copyright="$root/usr/share/doc/morvane/copyright"
check_copyright_names "the .deb's copyright file" "$copyright" all
check_copyright_format "$copyright"
# The build's binaries, before the package's strip took their symbols.
check_parts_compiled nm all "$build/Morvane_artefacts/Release/Standalone/Morvane" \
    "$build/Morvane_artefacts/Release/VST3/Morvane.vst3/Contents/x86_64-linux/Morvane.so"

if "$host_check" "$root/usr/lib/vst3/Morvane.vst3" > "$work/host-check" 2>&1; then
    echo "ok: the host check passes on the bundle unpacked from the package"
else
    fail "host check on the bundle unpacked from the package:"
    cat "$work/host-check"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "all Linux package checks passed"

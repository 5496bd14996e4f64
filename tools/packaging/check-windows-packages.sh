#!/usr/bin/env bash
# Checks the Windows installer and zip of a build tree under Wine, as a user meets them: the zip holds the
# files of windows-zip-files.txt and the notices components.txt lists, equal to the built ones; the parts
# that list names are those compiled into the binaries; over an earlier version, the installer run
# silently puts exactly the files of windows-files.txt and those notices in place and registers itself in
# the installed-programs list; the host check loads the bundle from there; the installed Morvane.exe shows its window and
# saves a user preset from it; the silent uninstall the registry names removes every installed file, folder
# and the entry, and leaves the preset.
# Run in a fresh Wine session on a virtual display:
#   xvfb-run -a bash tools/wine/session.sh bash tools/packaging/check-windows-packages.sh BUILD_DIR HOST_CHECK_EXE
set -u
build=$(realpath "$1")
host_check=$2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
if [ -z "${WINEPREFIX:-}" ] || [ -z "${MORVANE_WINE_SESSION:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "run under Xvfb in a Wine session: bash tools/wine/session.sh ..." >&2
    exit 2
fi
export WINEDEBUG=-all
# Wine's menu builder would copy the Start-menu entry into this machine's own menus, outside the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup="$build/Morvane-${version}-win64-setup.exe"
zip="$build/Morvane-${version}-win64.zip"
bundle="$build/Morvane_artefacts/Release/VST3/Morvane.vst3"
standalone="$build/Morvane_artefacts/Release/Standalone/Morvane.exe"
work="$MORVANE_WINE_SESSION/packages"
mkdir -p "$work"
drive_c="$WINEPREFIX/drive_c"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane'
program_dir="$drive_c/Program Files/Kestrane/Morvane"
installed_bundle="$drive_c/Program Files/Common Files/VST3/Morvane.vst3"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=notices.sh
. "$here/notices.sh"
licences="$build/packaging/LICENSES"
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures Windows package check(s) failed"
        exit 1
    fi
    echo "all Windows package checks passed"
    exit 0
}
compare_lists() { # WHAT EXPECTED ACTUAL
    if diff -u "$2" "$3" > "$work/diff"; then
        echo "ok: $1"
    else
        fail "$1 (- missing, + unexpected):"
        tail -n +3 "$work/diff"
    fi
}
# drive_c's files and folders, less Wine's own and the temporary folders (where the uninstaller runs from a
# copy of itself).
snapshot() {
    (cd "$drive_c" && find . -mindepth 1 "$@" | sed 's|^\./||' | grep -v -E '^(windows(/|$)|users/[^/]+/Temp(/|$))' |
        LC_ALL=C sort)
}
# The uninstall entry's values as NAME=VALUE lines, read from an export: the console prints through the OEM
# code page.
registry_values() {
    rm -f "$work/entry.reg"
    wine reg export "$key" 'Z:'"$(echo "$work/entry.reg" | tr / '\\')" /y /reg:64 > /dev/null 2>&1 || return 1
    iconv -f UTF-16LE -t UTF-8 "$work/entry.reg" | tr -d '\r' | sed -n 's/^"\([^"]*\)"=\(.*\)$/\1=\2/p' |
        sed -e 's/^\([^=]*\)="\(.*\)"$/\1=\2/' -e 's/\\"/"/g' -e 's/\\\\/\\/g' | LC_ALL=C sort
}
entry_value() { sed -n "s/^$1=//p" "$work/entry.values"; }
wait_for_entry_gone() {
    for _ in $(seq 1 120); do
        wine reg query "$key" /reg:64 > /dev/null 2>&1 || return 0
        sleep 0.5
    done
    return 1
}

for file in "$setup" "$zip"; do
    [ -f "$file" ] || { fail "no package $file"; finish; }
done

# The zip: the bundle folder and the program at its top, with the documents, as built.
{ cat "$here/windows-zip-files.txt"; notice_files LICENSES/ all windows; } | LC_ALL=C sort > "$work/zip-expected"
unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort > "$work/zip-files"
compare_lists "$(basename "$zip") holds the expected files" "$work/zip-expected" "$work/zip-files"
unzip -q "$zip" -d "$work/zip"
if diff -r "$bundle" "$work/zip/Morvane.vst3" > /dev/null && cmp -s "$standalone" "$work/zip/Morvane.exe" &&
    diff -r "$licences" "$work/zip/LICENSES" > /dev/null; then
    echo "ok: the zip's bundle, Morvane.exe and notices are the built ones"
else
    fail "the zip's bundle, Morvane.exe or notices differ from the built ones"
fi
check_notice_folder "the zip's LICENSES" "$work/zip/LICENSES" all windows
check_parts_compiled x86_64-w64-mingw32-nm "all windows" "$standalone" "$bundle/Contents/x86_64-win/Morvane.vst3"

# Windows reads the level from the installer's manifest and asks for an administrator before it starts.
if grep -a -q 'level="requireAdministrator"' "$setup"; then
    echo "ok: the installer asks for administrator rights"
else
    fail "the installer's manifest does not ask for administrator rights"
fi

snapshot > "$work/before"
snapshot ! -type d > "$work/before-files"

# An earlier version first, made from the same script and files, with one file of its own in the bundle.
earlier="$work/Morvane-1.0.0-win64-setup.exe"
makensis -V1 -WX -DVERSION=1.0.0 "-DOUTFILE=$earlier" "-DINPUTS=$build/packaging/installer-inputs.nsh" \
    "$repo/packaging/windows/Morvane.nsi" > "$work/makensis.log" 2>&1 || { cat "$work/makensis.log"; fail "makensis"; }
wine "$earlier" /S
registry_values > "$work/entry.values"
if [ "$(entry_value DisplayVersion)" = 1.0.0 ]; then
    echo "ok: the earlier version installed"
    mkdir -p "$installed_bundle/Contents/Resources"
    echo '{}' > "$installed_bundle/Contents/Resources/earlier-only.json"
else
    fail "the earlier version did not install"
fi
sleep 1
touch "$work/earlier-installed"

# Wine gives 0 for an installer that never ran: the files decide.
wine "$setup" /S || fail "the installer exited with status $?"
snapshot ! -type d > "$work/after-install-files"
comm -13 "$work/before-files" "$work/after-install-files" > "$work/installed"
{ cat "$here/windows-files.txt"; notice_files "Program Files/Kestrane/Morvane/LICENSES/" all windows; } |
    LC_ALL=C sort > "$work/expected"
compare_lists "the installer put exactly the expected files in place" "$work/expected" "$work/installed"
# The earlier version's files are the same: each must have been written again, not merely left there.
stale=""
while IFS= read -r file; do
    [ -e "$drive_c/$file" ] && [ -z "$(find "$drive_c/$file" -cnewer "$work/earlier-installed")" ] && stale+=" '$file'"
done < "$work/expected"
if [ -z "$stale" ]; then
    echo "ok: the installer wrote every one of them"
else
    fail "left from the earlier version, not written by this installer:$stale"
fi
differing=""
diff -r -q "$bundle" "$installed_bundle" > /dev/null || differing+=" Morvane.vst3"
diff -r -q "$licences" "$program_dir/LICENSES" > /dev/null || differing+=" LICENSES"
for pair in "$standalone:Morvane.exe" "$repo/README.md:README.md"; do
    cmp -s "${pair%:*}" "$program_dir/${pair##*:}" || differing+=" ${pair##*:}"
done
if [ -z "$differing" ]; then
    echo "ok: the installed bundle, program and documents are the built ones"
else
    fail "installed, these differ from the built ones:$differing"
fi
check_notice_folder "the installed LICENSES" "$program_dir/LICENSES" all windows

# The installed-programs entry, as Windows' list shows it.
registry_values > "$work/entry.values" || fail "no uninstall entry in the 64-bit registry view"
cat > "$work/entry.expected" << EOF
DisplayIcon=C:\\Program Files\\Kestrane\\Morvane\\Morvane.exe
DisplayName=Morvane
DisplayVersion=$version
InstallLocation=C:\\Program Files\\Kestrane\\Morvane
NoModify=dword:00000001
NoRepair=dword:00000001
Publisher=Kestrane
QuietUninstallString="C:\\Program Files\\Kestrane\\Morvane\\Uninstall.exe" /S
UninstallString="C:\\Program Files\\Kestrane\\Morvane\\Uninstall.exe"
EOF
grep -v '^EstimatedSize=' "$work/entry.values" > "$work/entry.named"
compare_lists "the uninstall entry's values" "$work/entry.expected" "$work/entry.named"
# The size in KB, within 2 % (and a few KB of rounding) of the installed files'.
estimated=$((16#$(entry_value EstimatedSize | sed 's/^dword://')))
actual=$(cd "$drive_c" && tr '\n' '\0' < "$work/installed" | du -c -b --files0-from=- | tail -n 1 | cut -f 1)
actual=$((actual / 1024))
if [ $((estimated - actual)) -le $((actual / 50 + 8)) ] && [ $((actual - estimated)) -le $((actual / 50 + 8)) ]; then
    echo "ok: the entry's size ($estimated KB) is the installed files' ($actual KB)"
else
    fail "the entry's size is $estimated KB, the installed files' $actual KB"
fi

if wine "$host_check" 'C:\Program Files\Common Files\VST3\Morvane.vst3\Contents\x86_64-win\Morvane.vst3' \
    > "$work/host-check.log" 2>&1; then
    echo "ok: the host check passes on the installed bundle"
else
    fail "host check on the installed bundle:"
    cat "$work/host-check.log"
fi

if bash "$repo/tools/wine/standalone_smoke.sh" "$program_dir/Morvane.exe" > "$work/smoke.log" 2>&1; then
    echo "ok: the installed Morvane.exe shows its window and quits"
else
    fail "the installed Morvane.exe:"
    cat "$work/smoke.log"
fi

# A user preset, saved as a user saves one: the SAVE button of the installed program's window, a name typed
# into its dialog and Return.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2> /dev/null | tr -d '\r')" 2> /dev/null)
preset="$appdata/Kestrane/Morvane/Presets/Kept By Uninstall.wrellpreset"
bash "$here/save-preset-wine.sh" "$program_dir/Morvane.exe" "Kept By Uninstall" "$preset" > "$work/save.log" 2>&1
if [ -s "$preset" ]; then
    echo "ok: the installed program saved a user preset"
    cp "$preset" "$work/preset-copy"
else
    fail "the installed program saved no user preset at $preset:"
    cat "$work/save.log"
fi

# The uninstall that Windows' list runs for a silent removal, as the entry gives it. It returns at once and
# works on from a copy of itself; the entry goes last.
quiet=$(entry_value QuietUninstallString)
uninstaller=$(echo "$quiet" | sed -n 's/^"\([^"]*\)".*/\1/p')
arguments=$(echo "$quiet" | sed -n 's/^"[^"]*" *//p')
if [ -z "$uninstaller" ]; then
    fail "no quiet uninstall command in the entry"
else
    # shellcheck disable=SC2086 # the entry's arguments, split as Windows splits them (no quotes in them)
    wine "$uninstaller" $arguments
    wait_for_entry_gone || fail "the uninstall entry is still there a minute after uninstalling"
fi
snapshot > "$work/after"
# What is new since before the install may only be the user's own: the profile's data folders.
comm -13 "$work/before" "$work/after" | grep -v -E '^users/[^/]+/AppData(/|$)' > "$work/left"
if [ -s "$work/left" ]; then
    fail "the uninstaller left these behind:"
    cat "$work/left"
else
    echo "ok: every installed file and folder is gone"
fi
comm -23 "$work/before" "$work/after" > "$work/lost"
if [ -s "$work/lost" ]; then
    fail "these were there before the install and are gone:"
    cat "$work/lost"
fi
if [ -f "$work/preset-copy" ] && cmp -s "$work/preset-copy" "$preset"; then
    echo "ok: the user preset is still there, unchanged"
else
    fail "the user preset is gone or changed after uninstalling"
fi
finish

# The notices' part of the package checks, read by check-linux-packages.sh and check-windows-packages.sh:
# what packaging/common/components.txt says each package must carry, checked against a package's files and
# the binaries it ships. Each function reports through the caller's fail (and prints ok: lines itself).

notices_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
notices_list="$notices_repo/packaging/common/components.txt"

# The list's lines whose packages field is one of the arguments, as tab-separated trimmed fields:
# name, packages, notice, source, key, probe.
components() {
    local wanted=" $* "
    sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' "$notices_list" |
        awk -F '[ \t]+[|][ \t]+' -v OFS='\t' -v wanted="$wanted" '{
            for (i = 1; i <= NF; ++i) gsub(/^[ \t]+|[ \t]+$/, "", $i)
            if (index(wanted, " " $2 " ")) print $1, $2, $3, $4, $5, $6
        }'
}

# The Files patterns of each paragraph of a copyright file that has a Copyright and a License field, one
# a line.
copyright_patterns() { # FILE
    awk '
        function flush() { if (files != "" && copyright && license) print files; files = ""; copyright = license = 0 }
        /^$/ { flush(); next }
        /^[^ \t]/ { field = tolower(substr($0, 1, index($0, ":") - 1)) }
        field == "files" { line = $0; sub(/^[Ff]iles:/, "", line); files = files " " line }
        /^[Cc]opyright:/ { copyright = 1 }
        /^[Ll]icense:[ \t]*[^ \t]/ { license = 1 }
        END { flush() }' "$1" | tr -s ' \t' '\n\n' | sed '/^$/d'
}

# Each part that goes in PACKAGES has its paragraph (holders and licence) in the copyright FILE.
check_copyright_names() { # WHAT FILE PACKAGES...
    local what=$1 file=$2 missing="" name packages notice source key probe
    shift 2
    copyright_patterns "$file" > "$work/patterns"
    while IFS=$'\t' read -r name packages notice source key probe; do
        [ "$notice" = copyright.txt ] || continue
        grep -q -x -F -e "$key" "$work/patterns" || missing+=" '$name' ($key)"
    done < <(components "$@")
    if [ -z "$missing" ]; then
        echo "ok: $what names every part, with its holders and licence"
    else
        fail "$what has no paragraph with holders and licence for:$missing"
    fi
}

# lintian reads a copyright file's machine-readable format only in a source package: one made here for
# it alone. Its patterns name files of the trees the binaries are built from, which this package has not,
# so that lintian's tag about patterns matching nothing says nothing about the file.
check_copyright_format() { # FILE
    local tree="$work/dep5/morvane-0"
    mkdir -p "$tree/debian/source"
    cp "$1" "$tree/debian/copyright"
    echo '3.0 (native)' > "$tree/debian/source/format"
    printf 'Source: morvane\nMaintainer: Kestrane <morvane@kestrane.example>\nStandards-Version: 4.6.2\n\nPackage: morvane\nArchitecture: amd64\nDescription: synthesizer\n Morvane.\n' \
        > "$tree/debian/control"
    printf 'morvane (0) unstable; urgency=medium\n\n  * Copyright file.\n\n -- Kestrane <morvane@kestrane.example>  Wed, 16 Dec 2026 12:00:00 +0000\n' \
        > "$tree/debian/changelog"
    if (cd "$work/dep5" && dpkg-source -b morvane-0 > /dev/null 2>&1) &&
        lintian -C debian/copyright/dep5 --fail-on error,warning --suppress-tags superfluous-file-pattern \
            "$work/dep5/morvane_0.dsc" > "$work/dep5.log" 2>&1; then
        echo "ok: lintian reads the copyright file as the machine-readable format, with no error or warning"
    else
        fail "the copyright file's format, as lintian reads it:"
        grep -v 'running with root privileges' "$work/dep5.log"
    fi
}

# Each listed part of PACKAGES is in the binaries (its probe finds a symbol), and no part listed as not
# compiled in is: so a part cannot come in without its line, nor stay listed once gone.
check_parts_compiled() { # NM PACKAGES BINARY...
    local nm=$1 packages=$2 absent="" present="" name kind notice source key probe
    shift 2
    for binary in "$@"; do
        "$nm" -C --defined-only "$binary" || { fail "$nm cannot read $binary"; return; }
    done | sed -E 's/^[0-9a-fA-F ]+ [A-Za-z?] //' | LC_ALL=C sort -u > "$work/symbols"
    if [ ! -s "$work/symbols" ]; then
        fail "no symbols in $*: the parts compiled in cannot be told"
        return
    fi
    while IFS=$'\t' read -r name kind notice source key probe; do
        [ "$probe" = - ] && continue
        if grep -q -E -e "$probe" "$work/symbols"; then
            [ "$kind" = none ] && present+=" '$name'"
        else
            [ "$kind" != none ] && absent+=" '$name'"
        fi
    done < <(components $packages none)
    if [ -z "$absent$present" ]; then
        echo "ok: the parts listed are those compiled in"
    else
        [ -z "$present" ] || fail "compiled in, but listed as not (so no notice goes with them):$present"
        [ -z "$absent" ] || fail "listed, but not found in the binaries:$absent"
    fi
}

# The folder of notices holds one file for each part of PACKAGES, each holding its key line.
check_notice_folder() { # WHAT DIR PACKAGES...
    local what=$1 dir=$2 bad="" name packages notice source key probe
    shift 2
    while IFS=$'\t' read -r name packages notice source key probe; do
        if [ ! -s "$dir/$notice" ]; then
            bad+=" '$name' (no $notice)"
        elif [ "$notice" != copyright.txt ] && ! grep -q -F -e "$key" "$dir/$notice"; then
            bad+=" '$name' ($notice lacks \"$key\")"
        fi
    done < <(components "$@")
    if [ -z "$bad" ]; then
        echo "ok: $what holds every part's notice"
    else
        fail "$what lacks notices:$bad"
    fi
    [ -f "$dir/copyright.txt" ] && check_copyright_names "$what/copyright.txt" "$dir/copyright.txt" "$@"
}

# The notice files as a package lists them, under PREFIX.
notice_files() { # PREFIX PACKAGES...
    local prefix=$1
    shift
    components "$@" | cut -f 3 | LC_ALL=C sort -u | sed "s|^|$prefix|"
}

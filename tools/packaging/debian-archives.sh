#!/usr/bin/env bash
# Prints the archives that apt's own configuration names for a Debian suite, one a line as "URI KEYRING"
# (KEYRING is "-" where the source names no keyring file), in apt's order and each once: the one-line
# sources.list, then the parts folder's *.list and *.sources (deb822) files by name. Commented lines,
# disabled sources, options in brackets and several URIs to a source are understood; cdrom: sources are
# left out.
#   bash tools/packaging/debian-archives.sh SUITE [SOURCES_LIST SOURCES_PARTS_DIR]
# Without the last two, apt-config says where they are.
set -eu
suite=$1
if [ $# -ge 3 ]; then
    list=$2
    parts=$3
else
    eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
fi

one_line_sources() {
    awk -v suite="$suite" '
        { sub(/#.*/, "") }
        $1 != "deb" && $1 != "deb-src" { next }
        {
            keyring = "-"
            line = $0
            sub(/^[ \t]*deb(-src)?[ \t]+/, "", line)
            if (line ~ /^\[/) {
                options = substr(line, 2, index(line, "]") - 2)
                line = substr(line, index(line, "]") + 1)
                n = split(options, option, /[ \t]+/)
                for (i = 1; i <= n; ++i)
                    if (option[i] ~ /^signed-by=\//)
                        keyring = substr(option[i], 11)
            }
            split(line, word, /[ \t]+/)
            if (word[1] == "") { word[1] = word[2]; word[2] = word[3] }
            if (word[2] == suite)
                print word[1], keyring
        }' "$@"
}

# deb822 paragraphs: field names in any case, values continued on indented lines (an embedded key is
# such a value, and names no file).
deb822_sources() {
    awk -v suite="$suite" '
        function flush(   n, i, uri, keyring) {
            if (("types" in field) && ("uris" in field) && ("suites" in field) &&
                tolower(field["enabled"]) != "no" && (" " field["types"] " ") ~ / deb(-src)? / &&
                (" " field["suites"] " ") ~ (" " suite " ")) {
                keyring = field["signed-by"] ~ /^\/[^ ]*$/ ? field["signed-by"] : "-"
                n = split(field["uris"], uri, /[ \t]+/)
                for (i = 1; i <= n; ++i)
                    if (uri[i] != "")
                        print uri[i], keyring
            }
            delete field
            name = ""
        }
        FNR == 1 { flush() }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (name != "") field[name] = field[name] " " $0; next }
        {
            name = tolower(substr($0, 1, index($0, ":") - 1))
            value = substr($0, index($0, ":") + 1)
            gsub(/^[ \t]+|[ \t]+$/, "", value)
            field[name] = value
        }
        END { flush() }' "$@"
}

{
    [ -f "$list" ] && one_line_sources "$list"
    for file in "$parts"/*; do
        case "$file" in
        *.list) one_line_sources "$file" ;;
        *.sources) deb822_sources "$file" ;;
        esac
    done
} | awk '$1 !~ /^cdrom:/ { sub(/\/+$/, "", $1); if (!seen[$1]++) print }'

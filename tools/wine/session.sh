#!/usr/bin/env bash
# Runs a command (such as ctest on the Windows build) in a Wine session of its own: a fresh prefix in a
# temporary folder, so that no run sees another's files, with its wineserver started and Wine's first-start
# set-up done before the command, and both gone after it. Needs a display for the tests that open windows
# (scripts/run-windows-tests.sh runs it under Xvfb).
#   bash tools/wine/session.sh COMMAND [ARGUMENTS...]
set -u
session=$(mktemp -d "${TMPDIR:-/tmp}/morvane-wine-XXXXXX")
export WINEPREFIX="$session/prefix"
export MORVANE_WINE_SESSION="$session"
export WINEDEBUG=-all
# No .NET or HTML engine in the prefix: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
    wineserver -k > /dev/null 2>&1
    wineserver -w > /dev/null 2>&1
    rm -rf "$session"
}
trap finish EXIT

# A persistent wineserver and a first program, so that the prefix is complete and Wine's device services
# are up before any test starts (a test started alongside them could hang on a pipe they held).
wineserver -p > /dev/null 2>&1
settings="Z:$(realpath "$(dirname "$0")/session.reg" | tr / '\\')"
if ! wine cmd /c exit > "$session/first-start.log" 2>&1 ||
    ! wine reg import "$settings" >> "$session/first-start.log" 2>&1; then
    echo "Wine could not start in a fresh prefix:" >&2
    cat "$session/first-start.log" >&2
    exit 1
fi
"$@"

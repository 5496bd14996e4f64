#!/usr/bin/env bash
# Runs one Windows program under Wine for the tests (the Windows build's CMAKE_CROSSCOMPILING_EMULATOR),
# inside a Wine session that tools/wine/session.sh prepared: its prefix and its running wineserver.
# The program's own output is kept; Wine's messages are not.
set -u
if [ -z "${WINEPREFIX:-}" ] || [ -z "${MORVANE_WINE_SESSION:-}" ]; then
    echo "run the Windows tests in a Wine session: bash tools/wine/session.sh ctest --test-dir build/windows" >&2
    exit 2
fi
export WINEDEBUG=-all
exec wine "$@"

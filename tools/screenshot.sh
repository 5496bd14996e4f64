#!/usr/bin/env bash
# Takes a screenshot of the standalone program's window on a virtual display of its own and writes it
# as a PNG (docs/standalone.png unless told otherwise). Needs xdotool and ImageMagick's import.
#
#     tools/screenshot.sh [BINARY] [OUTPUT.png]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/Morvane_artefacts/Release/Standalone/Morvane}
output=${2:-$here/../docs/standalone.png}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" "$binary" "$output"
fi

. "$here/standalone_session.sh"
start_standalone "$binary"
trap stop_standalone EXIT

# Time for the first paint; the pointer is moved off the window so no control shows its hover face.
xdotool mousemove 0 0
sleep 2
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"

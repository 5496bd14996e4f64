#!/usr/bin/env bash
# The Windows standalone program under Wine (in the session of tools/wine/session.sh, on a virtual display):
# starts it without audio hardware, waits for its window titled "Morvane", checks that it holds the
# fixed-size editor, then asks it to close as Windows asks a program to (WM_CLOSE, through taskkill without
# /f) and requires a clean exit.
set -u
. "$(dirname "$0")/standalone_window.sh"

start_wine_standalone "$1" || exit 1
echo "window $window: $(xdotool getwindowname "$window")"

# The editor is a fixed 1120 x 896; the window adds only its frame and title bar.
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: *//p')
width=${geometry%x*}
height=${geometry#*x}
echo "window size ${width}x${height}"
if [ "$width" -lt 1120 ] || [ "$width" -gt 1140 ] || [ "$height" -lt 896 ] || [ "$height" -gt 960 ]; then
    echo "window is not the size of the 1120 x 896 editor"
    kill -9 "$pid" 2>/dev/null
    exit 1
fi

stop_wine_standalone || exit 1
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "standalone program exited with status $status"
    cat "$log"
    exit 1
fi
echo "standalone program quit cleanly"

#!/usr/bin/env bash
# The Windows standalone program under Wine (in the session of tools/wine/session.sh, on a virtual display):
# starts it without audio hardware, waits for its window titled "Morvane", checks that it holds the
# fixed-size editor, then asks it to close as Windows asks a program to (WM_CLOSE, through taskkill without
# /f) and requires a clean exit.
set -u
binary=$1
if [ -z "${WINEPREFIX:-}" ] || [ -z "${MORVANE_WINE_SESSION:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "run under Xvfb in a Wine session: bash tools/wine/session.sh ..." >&2
    exit 2
fi
export WINEDEBUG=-all
log=$(mktemp "$MORVANE_WINE_SESSION/standalone-XXXXXX.log")

wine "$binary" > "$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "standalone program exited before showing its window"
        cat "$log"
        exit 1
    fi
    sleep 0.5
done

if [ -z "$window" ]; then
    echo "no window titled Morvane appeared"
    xdotool search --name '.*' getwindowname %@ 2>/dev/null
    kill -9 "$pid" 2>/dev/null
    exit 1
fi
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

# On a loaded machine the first close request can arrive while the program is still busy starting its
# devices and go unanswered; ask again every 5 s, for up to a minute.
for _ in $(seq 1 12); do
    wine taskkill /im "$(basename "$binary")" > /dev/null 2>&1
    for _ in $(seq 1 20); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.25
    done
done
if kill -0 "$pid" 2>/dev/null; then
    echo "standalone program did not quit"
    kill -9 "$pid"
    cat "$log"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "standalone program exited with status $status"
    cat "$log"
    exit 1
fi
echo "standalone program quit cleanly"

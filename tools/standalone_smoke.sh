#!/usr/bin/env bash
# Starts the standalone program on a virtual display without audio hardware,
# waits for its window titled "Morvane", checks that it holds the fixed-size
# editor, then asks it to quit (SIGINT, which
# JUCE turns into a normal application quit) and requires a clean exit.
set -u
binary=$1

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A private HOME keeps the program's settings and presets away from the user's.
HOME=$home "$binary" > "$home/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 60); do
    window=$(xdotool search --pid "$pid" --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "standalone program exited before showing its window"
        cat "$home/out.log"
        exit 1
    fi
    sleep 0.5
done

if [ -z "$window" ]; then
    echo "no window titled Morvane appeared"
    xdotool search --pid "$pid" --name '.*' getwindowname %@ 2>/dev/null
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

kill -INT "$pid"
for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
if kill -0 "$pid" 2>/dev/null; then
    echo "standalone program did not quit"
    kill -9 "$pid"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "standalone program exited with status $status"
    cat "$home/out.log"
    exit 1
fi
echo "standalone program quit cleanly"

#!/usr/bin/env bash
# Saves a user preset with the Windows standalone program under Wine as a user does: starts it, clicks the
# editor's SAVE button, types the name into the dialog, presses Return, waits for the preset file and asks
# the program to close. In the session of tools/wine/session.sh, on a virtual display.
#   bash tools/packaging/save-preset-wine.sh MORVANE_EXE NAME EXPECTED_PRESET_FILE
set -u
binary=$1
name=$2
preset=$3
if [ -z "${WINEPREFIX:-}" ] || [ -z "${MORVANE_WINE_SESSION:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "run under Xvfb in a Wine session: bash tools/wine/session.sh ..." >&2
    exit 2
fi
export WINEDEBUG=-all
log=$(mktemp "$MORVANE_WINE_SESSION/save-preset-XXXXXX.log")
wine "$binary" > "$log" 2>&1 &
pid=$!
stop() {
    for _ in $(seq 1 12); do
        wine taskkill /im "$(basename "$binary")" > /dev/null 2>&1
        for _ in $(seq 1 20); do
            kill -0 "$pid" 2> /dev/null || return 0
            sleep 0.25
        done
    done
    kill -9 "$pid" 2> /dev/null
}

window=""
for _ in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --name '^Morvane$' 2> /dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2> /dev/null || { echo "the program exited before showing its window"; cat "$log"; exit 1; }
    sleep 0.5
done
[ -n "$window" ] || { echo "no window titled Morvane appeared"; stop; exit 1; }

# The 1120 x 896 editor sits at the bottom of the window, with an equal frame left, right and below.
geometry=$(xdotool getwindowgeometry "$window")
position=$(echo "$geometry" | sed -n 's/^ *Position: *\([0-9]*,[0-9]*\).*/\1/p')
width=$(echo "$geometry" | sed -n 's/^ *Geometry: *\([0-9]*\)x.*/\1/p')
height=$(echo "$geometry" | sed -n 's/^ *Geometry: *[0-9]*x\([0-9]*\).*/\1/p')
border=$(((width - 1120) / 2))
editor_x=$((${position%,*} + border))
editor_y=$((${position#*,} + height - 896 - border))
# A moment for the editor to settle after its window shows (the first message can go unanswered).
sleep 2
# SAVE is the right-hand button under the preset box (x 996 to 1102, y 70 to 96 in the editor).
xdotool mousemove --sync $((editor_x + 1049)) $((editor_y + 83)) click 1
sleep 1
xdotool type --delay 50 "$name"
xdotool key Return

saved=0
for _ in $(seq 1 40); do
    [ -s "$preset" ] && { saved=1; break; }
    sleep 0.25
done
stop
if [ "$saved" -ne 1 ]; then
    echo "no preset file at $preset"
    cat "$log"
    exit 1
fi
echo "saved $preset"

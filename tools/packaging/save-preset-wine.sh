#!/usr/bin/env bash
# Saves a user preset with the Windows standalone program under Wine as a user does: starts it, clicks the
# editor's SAVE button, types the name into the dialog, presses Return, waits for the preset file and asks
# the program to close. In the session of tools/wine/session.sh, on a virtual display.
#   bash tools/packaging/save-preset-wine.sh MORVANE_EXE NAME EXPECTED_PRESET_FILE
set -u
binary=$1
name=$2
preset=$3
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/wine/standalone_window.sh"
. "$here/standalone_session.sh"

start_wine_standalone "$binary" || exit 1
editor_origin "$window"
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
stop_wine_standalone
if [ "$saved" -ne 1 ]; then
    echo "no preset file at $preset"
    cat "$log"
    exit 1
fi
echo "saved $preset"

# Shared by the scripts that drive the standalone program on a virtual display: sourced, not run.
# start_standalone BINARY starts it with a private HOME and sets $pid, $window and the editor's
# screen origin ($editor_x, $editor_y); stop_standalone asks it to quit and waits. editor_origin serves
# the Windows program under Wine too.

start_standalone() {
    session_home=$(mktemp -d)
    # A private HOME keeps the program's settings and presets away from the user's.
    HOME=$session_home "$1" > "$session_home/out.log" 2>&1 &
    pid=$!

    window=""
    for _ in $(seq 1 60); do
        window=$(xdotool search --pid "$pid" --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "standalone program exited before showing its window" >&2
            cat "$session_home/out.log" >&2
            return 1
        fi
        sleep 0.5
    done
    if [ -z "$window" ]; then
        echo "no window titled Morvane appeared" >&2
        kill -9 "$pid" 2>/dev/null
        return 1
    fi

    editor_origin "$window"
}

# editor_origin WINDOW sets $editor_x and $editor_y, the screen position of the editor inside the
# standalone window: the 1120 x 896 editor sits under the title bar, with an equal frame left, right and
# below.
editor_origin() {
    local geometry position width height border
    geometry=$(xdotool getwindowgeometry "$1")
    position=$(echo "$geometry" | sed -n 's/^ *Position: *\([0-9]*,[0-9]*\).*/\1/p')
    width=$(echo "$geometry" | sed -n 's/^ *Geometry: *\([0-9]*\)x.*/\1/p')
    height=$(echo "$geometry" | sed -n 's/^ *Geometry: *[0-9]*x\([0-9]*\).*/\1/p')
    border=$(((width - 1120) / 2))
    editor_x=$((${position%,*} + border))
    editor_y=$((${position#*,} + height - 896 - border))
}

stop_standalone() {
    # Each step may find the program gone already; under set -e a failing one would end the script
    # before the private HOME is removed, and make its own status a failure.
    kill -INT "$pid" 2>/dev/null || true
    for _ in $(seq 1 40); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$session_home"
}

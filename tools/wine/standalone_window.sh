# Shared by the scripts that drive the Windows standalone program under Wine, in the session of
# tools/wine/session.sh on a virtual display: sourced, not run.
# start_wine_standalone BINARY starts it and sets $pid, $log and $window (the window titled "Morvane");
# stop_wine_standalone asks it to close as Windows asks a program to and fails if it does not.

if [ -z "${WINEPREFIX:-}" ] || [ -z "${MORVANE_WINE_SESSION:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "run under Xvfb in a Wine session: bash tools/wine/session.sh ..." >&2
    exit 2
fi
export WINEDEBUG=-all

start_wine_standalone() {
    wine_binary=$1
    log=$(mktemp "$MORVANE_WINE_SESSION/standalone-XXXXXX.log")
    wine "$wine_binary" > "$log" 2>&1 &
    pid=$!

    window=""
    for _ in $(seq 1 120); do
        window=$(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "standalone program exited before showing its window"
            cat "$log"
            return 1
        fi
        sleep 0.5
    done
    echo "no window titled Morvane appeared"
    xdotool search --name '.*' getwindowname %@ 2>/dev/null
    kill -9 "$pid" 2>/dev/null
    return 1
}

stop_wine_standalone() {
    # On a loaded machine the first close request can arrive while the program is still busy starting its
    # devices and go unanswered; ask again every 5 s, for up to a minute.
    for _ in $(seq 1 12); do
        wine taskkill /im "$(basename "$wine_binary")" > /dev/null 2>&1
        for _ in $(seq 1 20); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.25
        done
    done
    echo "standalone program did not quit"
    kill -9 "$pid" 2>/dev/null
    cat "$log"
    return 1
}

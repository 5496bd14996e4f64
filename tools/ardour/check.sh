#!/usr/bin/env bash
# Morvane in Ardour 7.3 as a Linux user meets it, headless, through Ardour's Lua session tool and its
# "None (Dummy)" backend: scanned, on a MIDI track, a chord rendered and a parameter change heard, the session
# reopened (also from the plug-in's own state alone), every factory program chosen through Ardour's preset
# interface, a preset saved with Ardour and loaded back, and a switch sent a value between its steps.
# Every Ardour run has its own time limit: a hang fails naming its case.
# Usage: tools/ardour/check.sh path/to/Morvane.vst3
set -eu

bundle=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
limit=${MORVANE_ARDOUR_LIMIT:-60}   # seconds for one Ardour run
program_limit_ms=2000               # for one program or preset to load
render_limit=20                     # seconds for one render of the 4 s session

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home, configuration, cache and plug-in folder: nothing of the machine's own is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export VST3_PATH="$work/vst3" LANG=C LC_ALL=C MORVANE_ARDOUR_LUA="$here"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$VST3_PATH"
session="$work/session"
failures=0

fail () {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run CASE LOG COMMAND...: one Ardour run within the time limit; its log is shown when it fails.
run () {
    local case=$1 log=$2 rc=0
    shift 2
    timeout -k 5 "$limit" "$@" > "$log" 2>&1 || rc=$?
    if [ "$rc" -eq 0 ] && ! grep -q '^FAIL' "$log"; then
        return 0
    fi
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        fail "$case: Ardour did not finish within $limit s (hung)"
    else
        fail "$case: exit status $rc"
    fi
    grep -v '^params ' "$log" | tail -n 15 | sed 's/^/    /'
    return 1
}

# The snapshot without Ardour's own copy of the plug-in's parameters: only the plug-in's state is left.
without_ports () {
    sed '/<vst3 /,/<\/vst3>/{/<Port /d}' "$session/$1.ardour" > "$session/$1-noport.ardour"
    ! grep -q '<Port ' <(sed -n '/<vst3 /,/<\/vst3>/p' "$session/$1-noport.ardour")
}

# The instrument's program as its own state inside the snapshot says it.
saved_program () {
    sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$session/$1.ardour" | base64 -d 2>/dev/null |
        grep -a -o 'program="[0-9-]*"' | head -n 1 | tr -dc '0-9-'
}

started=$(date +%s)

echo "-- scan"
cp -r "$bundle" "$VST3_PATH/"
# The scan counts only for a module older than Ardour's cache, in whole seconds.
find "$VST3_PATH" -exec touch -d "@$(($(date +%s) - 2))" {} +
run "scan" "$work/scan.log" env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner \
    -f "$VST3_PATH/$(basename "$bundle")" || exit 1
ls "$XDG_CACHE_HOME"/ardour7/vst/*.v3i > /dev/null 2>&1 || { fail "scan: no VST3 cache written"; exit 1; }

echo "-- $(($(date +%s) - started)) s: MIDI track, chord, parameter change"
run "session" "$work/make.log" ardour7-lua "$here/make-session.lua" "$session" morvane || exit 1
grep -E '^(chord|Cutoff)' "$work/make.log" | sed 's/^/  /'

echo "-- $(($(date +%s) - started)) s: renders, session reopened"
without_ports cutoff || fail "reopen: Ardour's parameter copy not removed"
# Ardour 7.3's command-line export itself now and then hangs before rendering anything (its main thread
# waiting for the butler, no plug-in code on any thread's stack; about 1 run in 6 here) or aborts, so a render
# is tried up to three times, each within its own limit; a plug-in that hangs Ardour hangs every try.
render () {
    local snapshot=$1 try rc
    for try in 1 2 3; do
        rc=0
        timeout -k 5 "$render_limit" ardour7-export -b float -o "$work/$snapshot.wav" "$session" "$snapshot" \
            > "$work/render-$snapshot.log" 2>&1 || rc=$?
        [ "$rc" -eq 0 ] && return 0
        if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
            echo "  render $snapshot: Ardour's export did not finish within $render_limit s (try $try of 3)"
        else
            echo "  render $snapshot: Ardour's export ended with status $rc (try $try of 3):"
            tail -n 3 "$work/render-$snapshot.log" | sed 's/^/    /'
        fi
    done
    fail "render $snapshot: Ardour hung in all three tries"
    tail -n 5 "$work/render-$snapshot.log" | sed 's/^/    /'
}
for snapshot in base cutoff cutoff-noport; do
    render "$snapshot"
done
run "renders" "$work/compare.log" ardour7-lua "$here/compare-renders.lua" "$work/base.wav" "$work/cutoff.wav" \
    "$work/cutoff-noport.wav" && sed 's/^/  /' "$work/compare.log" | grep -v '^  FAIL'
if run "reopen" "$work/reopen.log" ardour7-lua "$here/read-back.lua" "$session" cutoff:Cutoff cutoff-noport:Cutoff; then
    for snapshot in cutoff cutoff-noport; do
        grep -q "^param $snapshot Cutoff 0.250000$" "$work/reopen.log" ||
            fail "reopen: $snapshot reads $(grep "^param $snapshot " "$work/reopen.log" | cut -d' ' -f4), not Cutoff 0.25"
    done
fi

echo "-- $(($(date +%s) - started)) s: factory programs, an Ardour preset, a switch between steps"
programs_ok=0
run "programs" "$work/programs.log" ardour7-lua "$here/programs.lua" "$session" cutoff && programs_ok=1
# Each choice within its limit; a choice never finished is the one Ardour hung in.
while read -r _ what; do
    line=$(grep "^chosen $what in " "$work/programs.log" || true)
    if [ -z "$line" ]; then
        fail "$what: load_preset never returned"
        continue
    fi
    ms=$(echo "$line" | awk '{print $(NF-1)}')
    echo "  $what: $ms ms"
    [ "$ms" -le "$program_limit_ms" ] || fail "$what: loading took $ms ms, more than $program_limit_ms"
done < <(grep '^choose ' "$work/programs.log")
grep -E '^(preset saved|.* reads back )' "$work/programs.log" | sed 's/^/  /'

if [ "$programs_ok" -eq 1 ]; then
    # The plug-in holds each program: its saved state says so, and what Ardour read after choosing it is what
    # the plug-in restores from that state alone.
    snapshots=()
    for n in $(seq 1 22); do
        [ "$(saved_program "program-$n")" = "$n" ] ||
            fail "program $n: the plug-in's saved state says program $(saved_program "program-$n")"
        without_ports "program-$n" || fail "program $n: Ardour's parameter copy not removed"
        snapshots+=("program-$n-noport")
    done
    if run "program read-back" "$work/readback.log" ardour7-lua "$here/read-back.lua" "$session" "${snapshots[@]}"; then
        for n in $(seq 1 22); do
            chosen=$(grep "^params program-$n " "$work/programs.log" | cut -d' ' -f3)
            restored=$(grep "^params program-$n-noport " "$work/readback.log" | cut -d' ' -f3)
            [ -n "$chosen" ] && [ "$chosen" = "$restored" ] ||
                fail "program $n: Ardour read other parameters after choosing it than the plug-in restores"
        done
    fi
fi

echo "Ardour check: $(($(date +%s) - started)) s"
if [ "$failures" -ne 0 ]; then
    echo "$failures Ardour check failure(s)"
    exit 1
fi
echo "Ardour check passed"

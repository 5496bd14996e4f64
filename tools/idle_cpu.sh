#!/usr/bin/env bash
# CPU the standalone program uses while its window sits idle: the process's user and system time
# over a stretch of wall time, as a share of one core. Runs on a virtual display of its own.
#
#     tools/idle_cpu.sh [BINARY] [MACRO] [SECONDS]
#
# MACRO is 0 (default) or 100: with 100 the MORVANE knob is dragged to its top first, so the title
# flickers as much as it can. SECONDS defaults to 20.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/Morvane_artefacts/Release/Standalone/Morvane}
macro=${2:-0}
seconds=${3:-20}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" "$binary" "$macro" "$seconds"
fi

. "$here/standalone_session.sh"
start_standalone "$binary"
trap stop_standalone EXIT

if [ "$macro" = 100 ]; then
    # The MORVANE knob's slider sits at (887, 460) in the editor, 104 x 72; dragging up raises it.
    xdotool mousemove $((editor_x + 939)) $((editor_y + 496)) mousedown 1
    for _ in $(seq 1 25); do xdotool mousemove_relative -- 0 -20; sleep 0.02; done
    xdotool mouseup 1
    # Away from every control, so no hover effect is left running.
    xdotool mousemove $((editor_x + 470)) $((editor_y + 60))
fi
sleep 3

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Every time one of the program's threads goes to sleep and is woken again: the timers' ticks show here.
wakeups() { cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
# Per thread: its name, run time in nanoseconds (the scheduler's own count: each thread's share of the
# clock ticks is too coarse here) and wake-ups, to tell the timer thread from the message thread.
threads() {
    for task in /proc/"$pid"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ < "$task/comm")" "$(cut -d ' ' -f 1 "$task/schedstat")" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
    done | sort
}
# The display server works for every X request the program makes (a pointer query is a round trip).
server=$(pgrep -f "^Xvfb $DISPLAY( |$)" | head -n 1 || true)
server_ticks() { if [ -n "$server" ]; then awk '{ print $14 + $15 }' "/proc/$server/stat"; else echo 0; fi; }
threads_before=$(threads)
server_before=$(server_ticks)
before=$(cpu_ticks)
woken_before=$(wakeups)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
woken_after=$(wakeups)
end=$(date +%s.%N)
server_after=$(server_ticks)
threads_after=$(threads)

awk -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$start" -v e="$end" -v m="$macro" \
    -v w="$((woken_after - woken_before))" \
    'BEGIN { printf "idle CPU with the macro at %s %%: %.2f %% of one core over %.1f s, %.0f wake-ups a second\n", m, 100 * t / hz / (e - s), e - s, w / (e - s) }'
join <(echo "$threads_before") <(echo "$threads_after") | awk -v s="$start" -v e="$end" \
    '{ printf "  thread %-16s %.2f %% of one core, %.0f wake-ups a second\n", $2, 100 * ($6 - $3) / 1e9 / (e - s), ($7 - $4) / (e - s) }'
awk -v t="$((server_after - server_before))" -v hz="$ticks_per_second" -v s="$start" -v e="$end" \
    'BEGIN { printf "  display server %.2f %% of one core\n", 100 * t / hz / (e - s) }'

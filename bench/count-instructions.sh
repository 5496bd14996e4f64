#!/usr/bin/env bash
# Instructions per second of audio for every case of the instrument bench, counted by valgrind's
# callgrind inside processBlock only (warm-up blocks run uninstrumented). Counts do not depend on
# the machine's load, so figures from a busy machine compare. Then, unless --no-timing, the same
# cases natively: share of one core and the slowest block's share of its duration.
#
# With --stages, each case's instructions are also shared out among the stages of a table
# (bench/voice-stages.txt unless --table FILE) by bench/stage-shares.py. That needs line
# information: a build with -g added to the same optimisation, which counts the same instructions,
# for instance
#   cmake -S . -B build-lines -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g
#   bash bench/count-instructions.sh --build build-lines --stages --no-timing chord_default
#
#   bench/count-instructions.sh [--build DIR] [--jobs N] [--no-timing] [--stages] [--table FILE] [CASE...]
#
# Needs valgrind and a built morvane_instrument_bench (cmake --build build).
set -eu
cd "$(dirname "$0")/.."

build=build
jobs=4
timing=1
stages=0
table=bench/voice-stages.txt
selected=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --no-timing) timing=0; shift ;;
        --stages) stages=1; shift ;;
        --table) table=$2; shift 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done

bench="$build/bench/morvane_instrument_bench"
[ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
if [ "$stages" = 1 ]; then
    [ -f "$table" ] || { echo "no stage table $table" >&2; exit 1; }
    readelf -S "$bench" | grep -q '\.debug_line' ||
        { echo "$bench has no line information: build it with -DCMAKE_CXX_FLAGS=-g" >&2; exit 1; }
fi

[ ${#selected[@]} -gt 0 ] || mapfile -t selected < <("$bench" --list)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count_one() {
    local name=$1 dir=$2 bench=$3 stages=$4 detail=()
    # Per instruction, with absolute addresses and whole names, for stage-shares.py.
    [ "$stages" = 0 ] || detail=(--dump-instr=yes --dump-line=no --compress-pos=no --compress-strings=no)
    HOME="$dir/home" valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
        --toggle-collect='*renderMeasuredBlock*' "${detail[@]}" --callgrind-out-file="$dir/$name.cg" \
        "$bench" --count "$name" >"$dir/$name.txt" 2>"$dir/$name.log" || { echo "$name failed" >&2; return 1; }
}
export -f count_one
mkdir -p "$out/home"
printf '%s\n' "${selected[@]}" | xargs -P "$jobs" -I{} bash -c 'count_one "$1" "$2" "$3" "$4"' _ {} "$out" "$bench" "$stages"

printf '%-20s %18s\n' "case" "M instructions/s"
for name in "${selected[@]}"; do
    seconds=$(awk '{print $3}' "$out/$name.txt")
    total=$(awk '/^(summary|totals):/ {print $2}' "$out/$name.cg" | tail -1)
    awk -v n="$name" -v t="$total" -v s="$seconds" 'BEGIN { printf "%-20s %18.1f\n", n, t / s / 1e6 }'
done

if [ "$stages" = 1 ]; then
    for name in "${selected[@]}"; do
        printf '\n%s\n' "$name"
        python3 bench/stage-shares.py "$table" "$out/$name.cg" "$(awk '{print $3}' "$out/$name.txt")"
    done
fi

if [ "$timing" = 1 ]; then
    filter=$(printf '%s|' "${selected[@]}")
    HOME="$out/home" "$bench" --benchmark_filter="^(${filter%|})\$" --benchmark_min_time=0.5 2>/dev/null |
        sed -n '/^case /,$p'
fi

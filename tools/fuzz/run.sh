#!/usr/bin/env bash
# Builds the fuzz targets and the state and preset unit tests with clang and the sanitizers, runs those tests,
# then runs each target for a bounded time (MORVANE_FUZZ_SECONDS, 60 by default) on a copy of the committed
# seed corpus. Exits non-zero when a test fails or a target finds a crash, a sanitizer report, a timeout or a
# broken invariant; the input that did it is kept under the build folder's artifacts/, and running the target
# on that file alone (build/fuzz/StateFuzzer FILE) repeats the failure.
# The targets reuse their processors between inputs; MORVANE_FUZZ_CHECK_RESET=FILE makes them check every input
# against a new processor as well (slow; see FuzzSupport.h).
# Needs clang-14 and libclang-rt-14-dev. The corpus in the repository stays as committed: new inputs
# that the targets find go to a scratch copy.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${MORVANE_FUZZ_SECONDS:-60}
build=${MORVANE_FUZZ_BUILD:-$root/build/fuzz}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build"

# Corpus copies and the targets' private HOME folders, gone afterwards even when a target crashed.
shm=/tmp
[ -d /dev/shm ] && shm=/dev/shm
work=$(mktemp -d "$shm/morvane-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The state and preset unit tests under the sanitizers first. Each target then runs every committed input
# (the regression inputs among them) before it tries new ones.
(cd "$work" && "$build/morvane_sanitized_state_tests")

status=0
for pair in StateFuzzer:state PresetFuzzer:preset; do
    target=${pair%%:*}
    corpus=${pair##*:}
    mkdir -p "$work/$corpus" "$build/artifacts/$corpus"
    cp "$here/corpus/$corpus/"* "$work/$corpus/"
    echo "== $target for $seconds s"
    if ! "$build/$target" "$work/$corpus" \
        -max_total_time="$seconds" -timeout=20 -max_len=16384 -dict="$here/xml.dict" \
        -artifact_prefix="$build/artifacts/$corpus/" -print_final_stats=1; then
        echo "$target FAILED; the input is in $build/artifacts/$corpus/"
        status=1
    fi
done
exit $status

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
# One virtual display for every test that draws or opens a window.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$(nproc)"
# Fuzz the state and preset readers for a bounded time (a separate clang build with sanitizers).
MORVANE_FUZZ_SECONDS=${MORVANE_FUZZ_SECONDS:-30} bash tools/fuzz/run.sh

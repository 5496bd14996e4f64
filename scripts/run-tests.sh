#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -eu
cd "$(dirname "$0")/.."
# No compiler extension in the product code outside the one header that keys them (seconds, so first).
bash tools/check-portable-source.sh
bash scripts/install-deps.sh
# A warning in the project's own code fails the build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_WARNINGS_AS_ERRORS=ON
cmake --build build
# One virtual display for every test that draws or opens a window.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$(nproc)"
# The bundle as built in Ardour 7.3, headless: scan, track, renders, reopen, programs and presets.
bash tools/ardour/check.sh build/Morvane_artefacts/Release/VST3/Morvane.vst3
# The .deb and the .tar.gz of the install tree, checked without installing them on this machine.
cpack --config build/CPackConfig.cmake -B build
bash tools/packaging/check-linux-packages.sh build build/tools/morvane_host_check_artefacts/Release/morvane_host_check
# The JUCE-free engine tests again, with the address and undefined-behaviour sanitizers and assertions on.
cmake -S . -B build/sanitize -G Ninja -DMORVANE_ENGINE_ONLY=ON -DMORVANE_SANITIZE=ON \
    -DMORVANE_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
cmake --build build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)"
# Fuzz the state and preset readers for a bounded time (a separate clang build with sanitizers).
MORVANE_FUZZ_SECONDS=${MORVANE_FUZZ_SECONDS:-30} bash tools/fuzz/run.sh
# The Windows deliverables and tests, cross-built with MinGW-w64 and run under Wine.
bash scripts/run-windows-tests.sh

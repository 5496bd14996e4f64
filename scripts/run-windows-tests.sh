#!/usr/bin/env bash
# The Windows lane of scripts/run-tests.sh: cross-builds the Windows deliverables and test programs with
# MinGW-w64 under build/windows and runs the tests under Wine, in a fresh Wine prefix, on a virtual display.
set -eu
cd "$(dirname "$0")/.."
# libpng and libjpeg for the target, once (kept in the build tree).
bash scripts/build-windows-deps.sh build/windows-deps
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
    -DMORVANE_WINDOWS_DEPS_PREFIX="$PWD/build/windows-deps/prefix" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
# Only the deliverables, their installer and zip, and what the tests run.
cmake --build build/windows --target Morvane_VST3 Morvane_Standalone morvane_windows_installer morvane_windows_zip \
    morvane_host_check morvane_engine_tests morvane_engine_slow_tests morvane_processor_tests
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash tools/wine/session.sh ctest --test-dir build/windows --output-on-failure -j "$(nproc)"
# The installer and the zip as a user meets them, in a fresh prefix of their own.
xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/wine/session.sh bash tools/packaging/check-windows-packages.sh \
    build/windows build/windows/tools/morvane_host_check_artefacts/Release/morvane_host_check.exe

#!/usr/bin/env bash
# Installs what is missing, builds the VST3 plug-in and the standalone program, and starts the latter.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Morvane_VST3 Morvane_Standalone
exec ./build/Morvane_artefacts/Release/Standalone/Morvane

#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every test:
# Linux, Linux with the sanitizers, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-tools.sh all
export KM_WARNINGS_AS_ERRORS=ON
jobs=$(nproc)

run_preset() {
    local preset=$1
    echo "=== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== $preset: test"
    ctest --preset "$preset" -j "$jobs"
}

run_preset linux
run_preset linux-asan

source scripts/wine-session.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
start_wine_session "$PWD/build/windows/wineprefix"
echo "=== windows: test (under Wine)"
ctest --preset windows -j "$jobs"

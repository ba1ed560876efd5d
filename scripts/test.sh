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

# One wineserver serves the whole Windows run; a cold start per program would
# cost seconds each time.
prefix=$PWD/build/windows/wineprefix
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p </dev/null >/dev/null 2>&1
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
wine wineboot -i </dev/null >/dev/null 2>&1 || true
# No display here: the null display driver keeps Wine from trying to start a
# desktop on one, which can stall the first keyboard call of a program.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 || true
echo "=== windows: test (under Wine)"
ctest --preset windows -j "$jobs"

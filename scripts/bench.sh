#!/usr/bin/env bash
# Builds the benchmark (bench/) in the linux and windows presets and runs it
# on generated settings of 10 to 100000 modules: the full run, which takes
# about twelve minutes, or with --quick one short pass of every benchmark at the
# smallest sizes (under a minute), as CI runs it so that the benchmark keeps
# working. Either
# way the program checks what the key mapper loaded and saved, and fails on a
# wrong result; no time is judged.
# Usage: bench.sh [--quick] [--linux-only] [more options for the Linux kmbench]
# KM_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
windows=1
extra=()
for arg in "$@"; do
    case $arg in
    --quick) quick=1 ;;
    --linux-only) windows=0 ;;
    *) extra+=("$arg") ;;
    esac
done

bash scripts/ensure-tools.sh all
export KM_WARNINGS_AS_ERRORS=ON
jobs=$(nproc)
root=${KM_BUILD_ROOT:-build}

echo "=== machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"

echo "=== linux: build the benchmark"
cmake --preset linux -B "$root/linux" >/dev/null
cmake --build "$root/linux" -j "$jobs" --target kmbench
echo "=== linux: run"
if [ $quick = 1 ]; then
    "$root/linux/bin/kmbench" --quick --benchmark_min_time=0.001 "${extra[@]}"
else
    "$root/linux/bin/kmbench" "${extra[@]}"
fi

[ $windows = 1 ] || exit 0
echo "=== windows: build the benchmark"
cmake --preset windows -B "$root/windows" >/dev/null
cmake --build "$root/windows" -j "$jobs" --target kmbench
prefix=$PWD/$root/windows/wineprefix
case $root in /*) prefix=$root/windows/wineprefix ;; esac
source scripts/wine-session.sh
start_wine_session "$prefix"
echo "=== windows: run (under Wine)"
if [ $quick = 1 ]; then
    wine "$root/windows/bin/kmbench.exe" --quick </dev/null
else
    wine "$root/windows/bin/kmbench.exe" </dev/null
fi

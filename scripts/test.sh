#!/usr/bin/env bash
# Installs what is missing, then runs the three workflows of CMakePresets.json
# (configure, build, test): Linux, Linux with the sanitizers, and the Windows
# build, whose tests run under one Wine session started here.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-tools.sh all
export KM_WARNINGS_AS_ERRORS=ON
export CTEST_PARALLEL_LEVEL=$(nproc)

cmake --workflow --preset linux
cmake --workflow --preset linux-asan

source scripts/wine-session.sh
start_wine_session "$PWD/build/windows/wineprefix"
cmake --workflow --preset windows

#!/usr/bin/env bash
# Builds the Linux preset and runs the main job: the demonstration host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-tools.sh linux
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target kmdemo
exec build/linux/bin/kmdemo "$@"

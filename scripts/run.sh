#!/usr/bin/env bash
# Builds the Linux preset and runs the main job: 'keymap demo', a scripted
# session of the command-line host on a fresh temporary settings folder.
# Arguments, when given, run that keymap command instead (e.g. 'list').
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-tools.sh linux
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target keymap
if [ $# -eq 0 ]; then
    set -- demo
fi
exec build/linux/bin/keymap "$@"

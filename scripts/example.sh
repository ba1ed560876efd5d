#!/usr/bin/env bash
# Installs the linux and windows builds into temporary prefixes, builds
# examples/minimal-host against each installed copy with find_package (the
# Windows one with the MinGW toolchain) and runs both, the Windows one under
# Wine: the host must print the command that Space fires in the sample's
# Timeline. Run after scripts/test.sh, which builds both presets.
set -euo pipefail
cd "$(dirname "$0")/.."

# The README shows the example whole; the copy there must be the file.
awk '/^`examples\/minimal-host\/main.cpp`, whole/ {found = 1} found && /^```cpp$/ {inside = 1; next}
     inside && /^```$/ {exit} inside {print}' README.md | diff -u examples/minimal-host/main.cpp - >/dev/null ||
    { echo "example: README's copy of examples/minimal-host/main.cpp differs from the file"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "=== example: against the installed linux build"
cmake --install build/linux --prefix "$work/linux" >/dev/null
cmake -S examples/minimal-host -B "$work/linux-example" -G Ninja -DCMAKE_PREFIX_PATH="$work/linux" >/dev/null
cmake --build "$work/linux-example" >/dev/null
"$work/linux-example/minimal-host" "$work/linux/share/keymapper/keymap-sample" | tee "$work/linux.out"
grep -qx 'Timeline fired command 0x0101 (toggle 1) for key 0x20' "$work/linux.out"

echo "=== example: against the installed windows build, under Wine"
cmake --install build/windows --prefix "$work/windows" >/dev/null
cmake -S examples/minimal-host -B "$work/windows-example" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -Dkeymapper_DIR="$work/windows/lib/cmake/keymapper" >/dev/null
cmake --build "$work/windows-example" >/dev/null
source scripts/wine-session.sh
start_wine_session "$PWD/build/windows/wineprefix"
# The installed DLLs lie in the prefix's bin folder.
WINEPATH="$work/windows/bin" wine "$work/windows-example/minimal-host.exe" \
    "$(winepath -w "$work/windows/share/keymapper/keymap-sample")" </dev/null | tr -d '\r' | tee "$work/windows.out"
grep -qx 'Timeline fired command 0x0101 (toggle 1) for key 0x20' "$work/windows.out"
echo "example: both hosts fired the command"

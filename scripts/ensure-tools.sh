#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and this machine
# lacks. Usage: ensure-tools.sh [linux|fuzz|all]   (fuzz adds clang with its
# libFuzzer runtime; all adds those, the Windows cross build, Wine and the
# X server, key sender, screenshot tool and lock holder of the desktop host's
# test, and the browser of keymap render's test). Safe to run again: it
# installs nothing that is already there.
set -euo pipefail

want=${1:-all}
packages=()
need() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || packages+=("$1"); }

need cmake
need ninja-build
need g++
need googletest
need locales
need nlohmann-json3-dev
need libcli11-dev
# The benchmark (bench/): Google Benchmark, and inih as the peer it measures against.
need libbenchmark-dev
need libinih-dev
# keymap's shared-folder test makes two users (useradd) and runs the tool as one (setpriv).
need passwd
need util-linux
# keymap's man page, written from its help at build time.
need help2man
if [ "$want" = fuzz ] || [ "$want" = all ]; then
    # The fuzz targets (fuzz/): clang, and the runtime that holds libFuzzer.
    need clang
    need libclang-rt-dev
fi
if [ "$want" = all ]; then
    need g++-mingw-w64-x86-64
    need wine64
    need wine
    # The desktop host's end-to-end test: an X server without a screen, real
    # X key events, and screenshots of the windows.
    need xvfb
    need xdotool
    need imagemagick
    # ... and a program that holds a settings lock while the host saves.
    need python3
    # keymap render's browser test: headless Chromium reads the written page
    # and takes its screenshot; the font gives the screenshot readable labels
    # (installed without recommends, Chromium brings no font of its own).
    need chromium
    need fonts-dejavu-core
fi

if [ ${#packages[@]} -gt 0 ]; then
    echo "Installing: ${packages[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

# The tests run under an English and a Japanese default language; Wine takes the
# language from the locale, which therefore has to exist on the system.
missing_locales=()
for loc in en_US.UTF-8 ja_JP.UTF-8; do
    norm=$(echo "$loc" | sed 's/UTF-8/utf8/')
    locale -a 2>/dev/null | grep -qx "$norm" || missing_locales+=("$loc")
done
if [ ${#missing_locales[@]} -gt 0 ]; then
    echo "Generating locales: ${missing_locales[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    for loc in "${missing_locales[@]}"; do
        "${as_root[@]}" sed -i -E "s/^# *(${loc//./\\.} UTF-8)/\\1/" /etc/locale.gen
        grep -q "^${loc//./\\.} UTF-8" /etc/locale.gen || echo "$loc UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${as_root[@]}" locale-gen >/dev/null
fi

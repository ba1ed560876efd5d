#!/usr/bin/env bash
# 'keymap render' as a browser shows it. Headless Chromium reads a written
# page from disk: the DOM it builds must hold every physical key of the
# full-size keyboard under each combination, each with the command and source
# class that the settings give it. Then a screenshot of the sample's Timeline
# under Ctrl, kept in OUTDIR, must be a picture of the page in its colours.
# Usage: render_browser_test.sh KEYMAP OUTDIR
set -euo pipefail

keymap=$1
out=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v chromium >/dev/null || fail "chromium is not on PATH; install Debian's chromium (bash scripts/ensure-tools.sh all)"
command -v identify >/dev/null || fail "ImageMagick's identify is not on PATH; install imagemagick (bash scripts/ensure-tools.sh all)"

rm -rf "$out"
mkdir -p "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

# The browser on its own: nothing fetched, nothing kept, a profile of its own.
# Its sandbox needs a user namespace that root in a container may not get.
browser=(chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
         --disable-component-update --disable-sync "--user-data-dir=$profile")
if [ "$(id -u)" -eq 0 ]; then
    browser+=(--no-sandbox)
fi

k() { "$keymap" --settings "$out/settings" --user tester "$@"; }
k init >/dev/null
# A user's own keys, a factory key taken away, a key of Timeline's own that
# the top layer takes first.
k set Timeline Ctrl+F5 0x0150 >/dev/null
k set Timeline Ctrl+E 0x0130 >/dev/null
k set Timeline Ctrl+S 0x0113 >/dev/null
k unset Timeline J >/dev/null
k render Timeline --all --output "$out/timeline-all.html" >/dev/null
k render Timeline --modifiers Ctrl --output "$out/timeline-ctrl.html" >/dev/null

# The page stands alone: no script, no style sheet or picture of elsewhere,
# no address but the SVG namespace's.
for page in "$out/timeline-all.html" "$out/timeline-ctrl.html"; do
    outside=$(grep -oiE '<script|<link|<img|<iframe| src=|url\(|[a-z]+://[^" ]*' "$page" | grep -vx 'http://www.w3.org/2000/svg' || true)
    [ -z "$outside" ] || fail "$page reaches outside itself: $outside"
done

# ---- The DOM ----
"${browser[@]}" --dump-dom "file://$out/timeline-all.html" >"$out/timeline-all.dom.html" 2>"$out/chromium-dom.log" ||
    fail "chromium could not read the page; see $out/chromium-dom.log"
grep -o '<g class="key [^>]*>' "$out/timeline-all.dom.html" >"$out/keys.txt" || fail "the DOM holds no key"
count=$(wc -l <"$out/keys.txt")
[ "$count" -eq $((8 * 104)) ] || fail "the DOM holds $count keys, not 104 under each of 8 combinations"
distinct=$(grep -o ' data-key="[^"]*"' "$out/keys.txt" | sort -u | wc -l)
[ "$distinct" -eq 104 ] || fail "the DOM names $distinct distinct keys, not the keyboard's 104"
grep -q '<ul class="legend">' "$out/timeline-all.dom.html" || fail "the DOM has no legend"

# key, combination, source class, command ("" for none)
failures=0
while read -r key modifiers source command; do
    [ -n "$key" ] || continue
    matches=$(grep -F " data-key=\"$key\" " "$out/keys.txt" | grep -F " data-modifiers=\"$modifiers\" " || true)
    lines=$(printf '%s' "$matches" | grep -c . || true)
    if [ "$lines" -ne 1 ]; then
        echo "row $key $modifiers: $lines keys in the DOM, not 1" >&2
        failures=$((failures + 1))
        continue
    fi
    want_command=""
    [ "$command" = "-" ] || want_command=" data-command=\"$command\""
    case "$matches" in
    "<g class=\"key $source\""*) ;;
    *) echo "row $key $modifiers: not of class $source: $matches" >&2; failures=$((failures + 1)); continue ;;
    esac
    if [ -n "$want_command" ] && [[ "$matches" != *"$want_command"* ]]; then
        echo "row $key $modifiers: not$want_command: $matches" >&2
        failures=$((failures + 1))
    fi
    if [ -z "$want_command" ] && [[ "$matches" == *" data-command="* ]]; then
        echo "row $key $modifiers: a command where none is assigned: $matches" >&2
        failures=$((failures + 1))
    fi
done <<'ROWS'
Space none src-factory 0x0101
J none src-removed 0x0103
Z Ctrl src-factory 0x0111
F5 Ctrl src-user 0x0150
S Ctrl src-top-layer 0x0801
F1 none src-top-layer 0x0901
NumEnter Ctrl+Shift+Alt src-none -
ROWS
[ "$failures" -eq 0 ] || fail "$failures rows of the DOM differ"

# ---- The picture ----
width=1420
height=640
"${browser[@]}" --hide-scrollbars "--window-size=$width,$height" "--screenshot=$out/timeline-ctrl.png" \
    "file://$out/timeline-ctrl.html" >"$out/chromium-screenshot.log" 2>&1 ||
    fail "chromium took no screenshot; see $out/chromium-screenshot.log"
[ -s "$out/timeline-ctrl.png" ] || fail "no screenshot in $out/timeline-ctrl.png"
# A PNG's header holds its width and height, big-endian, from byte 16 on.
read -r -a header < <(od -An -tu1 -j16 -N8 "$out/timeline-ctrl.png")
shot_width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
shot_height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
[ "$shot_width" -eq "$width" ] && [ "$shot_height" -eq "$height" ] ||
    fail "the screenshot is ${shot_width}x$shot_height, not ${width}x$height"
colours=$(identify -format %k "$out/timeline-ctrl.png")
[ "$colours" -gt 50 ] || fail "the screenshot has $colours colours: no text or keys drawn"
# Each source's colour fills its keys (the page's style sheet names them).
histogram=$(convert "$out/timeline-ctrl.png" -format %c histogram:info:-)
for colour in C8DCFA:factory B5E6A5:user FFD470:top-layer F4F4F4:none; do
    grep -q "#${colour%%:*}" <<<"$histogram" || fail "no key of the colour of ${colour#*:} (#${colour%%:*}) in the screenshot"
done
echo "keymap_render_browser: 832 keys in the DOM, 7 rows as expected, screenshot $out/timeline-ctrl.png (${width}x$height, $colours colours)"

#!/usr/bin/env bash
# The desktop host end to end, as a user drives it: kmdesk.exe under Wine's X11
# driver on an X server of its own (Xvfb), real X key events from xdotool, jog
# keys from kmjog.exe, a chord pressed while the host is paused, the shortcuts
# dialog operated by its keys, a restart of the host. The host's log file must
# hold exactly the expected lines in order; the saved settings must hold the
# new assignment and the removal entry, and a Save after an unreadable load or
# under another program's lock must write nothing. Screenshots of the main
# window and of the dialog stay in the work folder.
#
# desktop_host_test.sh BIN_DIR WORK_DIR
#   BIN_DIR   the folder of kmdesk.exe, kmjog.exe, keymapper.dll and keymap-sample
#   WORK_DIR  the test's own folder (its Wine prefix, settings, logs, screenshots)
set -Eeuo pipefail

bin=$1
work=$2
timeout_s=${KMDESK_TEST_TIMEOUT:-20}   # the bound of every wait for the host

fail() { echo "desktop test: FAILED: $*" >&2; exit 1; }
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR

for tool in Xvfb xdotool import wine wineserver python3; do
    command -v "$tool" >/dev/null ||
        fail "'$tool' is missing: the test needs Xvfb, xdotool, ImageMagick, Wine and Python (run scripts/ensure-tools.sh all)"
done
for file in kmdesk.exe kmjog.exe keymapper.dll keymap-sample; do
    [ -e "$bin/$file" ] || fail "no $bin/$file: build the targets kmdesk and kmjog first"
done

mkdir -p "$work"
work=$(cd "$work" && pwd)
run="$work/run"
shots="$work/screenshots"
rm -rf "$run" "$shots"
mkdir -p "$run" "$shots"

# A prefix of the test's own, with its own wineserver, on the X11 driver: the
# other Windows tests run in the build's prefix on the null driver.
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER

# A server of this prefix left by a run that was killed still names that
# run's display: end it first.
wineserver -k 2>/dev/null || true

xvfb_pid=
desk_pid=
lock_pid=
cleanup() {
    [ -n "$desk_pid" ] && kill "$desk_pid" 2>/dev/null || true
    [ -n "$lock_pid" ] && kill "$lock_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

# An X server on a display that no other is using: Xvfb picks it and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
xvfb_pid=$!
for _ in $(seq $((timeout_s * 10))); do
    [ -s "$run/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$run/xvfb.log")"
    sleep 0.1
done
[ -s "$run/display" ] || fail "Xvfb named no display within ${timeout_s}s"
export DISPLAY=":$(head -n1 "$run/display")"

if [ ! -f "$WINEPREFIX/.kmdesk-ready" ]; then
    rm -rf "$WINEPREFIX"
    wine wineboot -i </dev/null >/dev/null 2>&1 || fail "cannot set up the Wine prefix $WINEPREFIX"
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null 2>&1 ||
        fail "cannot choose Wine's X11 driver"
    wineserver -w
    touch "$WINEPREFIX/.kmdesk-ready"
fi

windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

settings="$run/settings"
log=
expected=
window=

# Starts the host on the settings folder, logging to the file given (further
# arguments go to the host), and focuses its window once it says it is ready.
start_host() {
    log=$1
    shift
    wine "$bin/kmdesk.exe" --settings "$(windows_path "$settings")" --log "$(windows_path "$log")" "$@" \
        </dev/null >"$log.out" 2>&1 &
    desk_pid=$!
    wait_for_count ready 1
    window=$(xdotool search --onlyvisible --name '^Key Mapper Desktop Host$' | head -n1)
    [ -n "$window" ] || fail "the host's window is not on the X display"
    xdotool windowfocus --sync "$window"
}

# Waits until the log holds the line at least COUNT times.
wait_for_count() {
    local line=$1 count=$2 found
    for _ in $(seq $((timeout_s * 20))); do
        found=$(grep -cxF -- "$line" "$log" 2>/dev/null) || true
        [ "${found:-0}" -ge "$count" ] && return 0
        kill -0 "$desk_pid" 2>/dev/null || fail "the host ended early waiting for '$line'; its log:
$(cat "$log" 2>/dev/null)"
        sleep 0.05
    done
    fail "no '$line' (x$count) in the host's log within ${timeout_s}s; the log:
$(cat "$log" 2>/dev/null)"
}

# The lines that the last action must add; waits for the last of them.
expect() {
    local line
    for line in "$@"; do
        printf '%s\n' "$line" >>"$expected"
    done
    wait_for_count "$line" "$(grep -cxF -- "$line" "$expected")"
}

keys() { xdotool key --delay 30 "$@"; }

# Another program holding the settings lock of a file: a byte-range lock on
# its lock file, as the Windows programs take it (Wine maps theirs to the
# same POSIX locks), held until release_lock.
hold_lock() {
    rm -f "$run/lock.held"
    python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)
open(sys.argv[2], "w").close()
time.sleep(600)' "$1" "$run/lock.held" &
    lock_pid=$!
    for _ in $(seq $((timeout_s * 20))); do
        [ -f "$run/lock.held" ] && return 0
        kill -0 "$lock_pid" 2>/dev/null || fail "could not take the lock $1"
        sleep 0.05
    done
    fail "the lock $1 was not taken within ${timeout_s}s"
}
release_lock() {
    kill "$lock_pid"
    wait "$lock_pid" 2>/dev/null || true
    lock_pid=
}

# Jog keys through the companion program, which posts them to the host's window.
jog() {
    wine "$bin/kmjog.exe" "$@" </dev/null >"$run/kmjog.out" 2>&1 || fail "kmjog $*: $(cat "$run/kmjog.out")"
}

# The log as compared: a key held down fires once per repeat, and how often the
# window system repeats it in the time held is its own; a run of equal lines
# counts as one line marked "(repeated)".
squeezed() {
    awk '{ if (NR > 1 && $0 == prev) { n++ } else { if (NR > 1) print prev (n > 1 ? " (repeated)" : ""); prev = $0; n = 1 } }
         END { if (NR > 0) print prev (n > 1 ? " (repeated)" : "") }' "$1"
}

check_log() {
    if ! diff -u "$expected" <(squeezed "$log") >"$log.diff"; then
        fail "the host's log differs from the expected lines (- expected, + logged):
$(cat "$log.diff")"
    fi
}

stop_host() {
    keys alt+F4
    for _ in $(seq $((timeout_s * 20))); do
        kill -0 "$desk_pid" 2>/dev/null || { wait "$desk_pid" || fail "the host ended with status $?"; desk_pid=; return 0; }
        sleep 0.05
    done
    fail "the host did not close on Alt+F4 within ${timeout_s}s"
}

kd='msg WM_KEYDOWN'
sk='msg WM_SYSKEYDOWN'
jg='msg WM_JOGKEY'

# --- The first session: a fresh settings folder, laid out from the sample.
expected="$run/expected1.txt"
printf 'focus Timeline\nready\n' >"$expected"
start_host "$run/kmdesk1.log"

# The top layer first, whatever module has the focus; then the focused
# module's own keys, plain and with Shift and Ctrl.
keys ctrl+s
expect "fired Project 0x0801 toggle 1 $kd wParam 0x53 lParam 0x001F0001"
keys space shift+z ctrl+z shift+ctrl+z F1
expect "fired Timeline 0x0101 toggle 1 $kd wParam 0x20 lParam 0x00390001" \
       "fired Timeline 0x0110 toggle 1 $kd wParam 0x5A lParam 0x002C0001" \
       "fired Timeline 0x0111 toggle 1 $kd wParam 0x5A lParam 0x002C0001" \
       "fired Timeline 0x0112 toggle 1 $kd wParam 0x5A lParam 0x002C0001" \
       "fired Help 0x0901 toggle 1 $kd wParam 0x70 lParam 0x003B0001"

# A held key: the first press, then repeats with the previous-state bit.
xdotool keydown space
printf 'fired Timeline 0x0101 toggle 1 %s wParam 0x20 lParam 0x00390001\n' "$kd" >>"$expected"
wait_for_count "fired Timeline 0x0101 toggle 1 $kd wParam 0x20 lParam 0x40390001" 3
xdotool keyup space
printf 'fired Timeline 0x0101 toggle 1 %s wParam 0x20 lParam 0x40390001 (repeated)\n' "$kd" >>"$expected"

# Alt+Left is a system key that no key map assigns yet: it fires nothing.
keys alt+Left Home
expect "fired Timeline 0x0102 toggle 1 $kd wParam 0x24 lParam 0x01470001"

# Ctrl+Tab moves the focus; each pane's keys then reach its module.
keys ctrl+Tab
expect "focus Mixer"
keys m s ctrl+r
expect "fired Mixer 0x0201 toggle 1 $kd wParam 0x4D lParam 0x00320001" \
       "fired Mixer 0x0202 toggle 1 $kd wParam 0x53 lParam 0x001F0001" \
       "fired Mixer 0x0203 toggle 1 $kd wParam 0x52 lParam 0x00130001"
# A chord pressed while the host is busy: it reads Ctrl+S only after both
# keys are up, and the S must still go with the Ctrl it was pressed under,
# the top layer's Save project and not Mixer's own S.
kill -STOP "$desk_pid"
keys ctrl+s
sleep 0.3
kill -CONT "$desk_pid"
expect "fired Project 0x0801 toggle 1 $kd wParam 0x53 lParam 0x001F0001"
keys ctrl+Tab
expect "focus Browser"
keys Return alt+Return space
expect "fired Browser 0x0301 toggle 1 $kd wParam 0xD lParam 0x001C0001" \
       "fired Browser 0x0302 toggle 1 $sk wParam 0xD lParam 0x201C0001"
# Space is Timeline's, not Browser's: nothing fired. Shift+Ctrl+Tab goes back.
keys shift+ctrl+Tab
expect "focus Mixer"

# Jog keys from the controller's driver: the focused module's, the top layer's.
jog 1 2 3 0x10
expect "fired Mixer 0x0211 toggle 1 $jg wParam 0x1 lParam 0x00000000" \
       "fired Mixer 0x0212 toggle 1 $jg wParam 0x2 lParam 0x00000000" \
       "fired Mixer 0x0201 toggle 1 $jg wParam 0x3 lParam 0x00000000" \
       "fired Timeline 0x0105 toggle 1 $jg wParam 0x10 lParam 0x00000000"
# A click on a pane focuses it; Ctrl+Tab from the last pane wraps to the first.
# The panes share the window's width, the third on the right; they lie below
# the menu bar. Child windows are no X windows of their own: the click goes by
# the main window's geometry.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH * 5 / 6)) 80 click 1
expect "focus Browser"
keys ctrl+Tab
expect "focus Timeline"
jog shift+1 shift+2 ctrl+3
expect "fired Timeline 0x0124 toggle 1 $jg wParam 0x10000001 lParam 0x00000000" \
       "fired Timeline 0x0125 toggle 1 $jg wParam 0x10000002 lParam 0x00000000" \
       "fired Timeline 0x0126 toggle 1 $jg wParam 0x20000003 lParam 0x00000000"
import -window root "$shots/main_window.png"

# Opens the shortcuts dialog and gives it the keyboard focus.
open_dialog() {
    keys ctrl+alt+k
    expect "dialog open"
    dialog=$(timeout "$timeout_s" xdotool search --sync --onlyvisible --name '^Keyboard Shortcuts$' | head -n1) ||
        fail "no window 'Keyboard Shortcuts' on the X display within ${timeout_s}s"
    xdotool windowfocus --sync "$dialog"
}

# Names a key in the dialog's key field, over what it held.
key_field() {
    keys alt+k End shift+Home
    xdotool type --delay 30 "$1"
}

# The shortcuts dialog, by its keys alone: Timeline's key map is preselected
# for the focused pane; Alt+Left is captured and given Timeline's "go to
# start", set and saved. Shift+Z, the factory's only key under Shift, is
# removed: the combination stays empty, the factory's key does not come back.
# The changes are in effect at once.
open_dialog
keys alt+p alt+Left alt+c
xdotool type --delay 30 0x0102
import -window root "$shots/shortcuts_dialog.png"
keys alt+s
key_field Shift+Z
keys alt+r alt+v
expect saved
import -window root "$shots/shortcuts_dialog_removed.png"
keys Escape
expect "dialog closed"
xdotool windowfocus --sync "$window"
keys shift+z alt+Left
expect "fired Timeline 0x0102 toggle 1 $sk wParam 0x25 lParam 0x214B0001"

stop_host
check_log

# The user's settings hold the new key, beside the factory's that stay theirs.
user_file="$settings/Users/user/Settings/Settings.ini"
[ -f "$user_file" ] || fail "the dialog's save wrote no $user_file"
user_section=$(sed -n '/^\[KEYBOARD_Timeline\]/,/^\[/p' "$user_file" | tr -d '\r')
grep -qx 'ALT_DW=1' <<<"$user_section" && grep -qx 'ALT_SZ=00000025:00000102;' <<<"$user_section" ||
    fail "the saved settings lack Alt+Left for Timeline's 0x0102:
$(cat "$user_file")"
# The removed factory key is stored as an entry of command 0.
grep -qx 'SHIFT_DW=1' <<<"$user_section" && grep -qx 'SHIFT_SZ=0000005A:00000000;' <<<"$user_section" ||
    fail "the saved settings lack the removal of Shift+Z for Timeline:
$(cat "$user_file")"
grep -q '00000025' "$settings/All users/Settings/Settings.ini" && fail "the save changed the factory's settings"

# --- The second session on the same folder: the saved key works after a
# restart, and the removed one stays removed.
expected="$run/expected2.txt"
printf 'focus Timeline\nready\n' >"$expected"
start_host "$run/kmdesk2.log"
keys shift+z alt+Left space
expect "fired Timeline 0x0102 toggle 1 $sk wParam 0x25 lParam 0x214B0001" \
       "fired Timeline 0x0101 toggle 1 $kd wParam 0x20 lParam 0x00390001"

# Another program holds the user's settings lock: the Save waits the lock's
# limit, fails and says so; the change stays in memory, and the next Save,
# with the lock free, writes it.
open_dialog
key_field F5
keys alt+c
xdotool type --delay 30 0x0103
keys alt+s
hold_lock "$user_file.lock"
keys alt+v
expect "save failed Timeline: error 1460"
grep -q '00000074:' "$user_file" && fail "the failed save wrote F5 into $user_file"
release_lock
keys alt+v
expect saved
keys Escape
expect "dialog closed"
xdotool windowfocus --sync "$window"
keys F5
expect "fired Timeline 0x0103 toggle 1 $kd wParam 0x74 lParam 0x003F0001"
stop_host
check_log
grep -q '00000074:00000103;' "$user_file" || fail "the second save did not write F5 into $user_file:
$(cat "$user_file")"

# --- A user whose settings file is there but cannot be read (a folder in its
# place): the host says so when the key maps load, and the dialog's Save
# refuses and writes nothing.
blocked="$settings/Users/blocked/Settings"
mkdir -p "$blocked/Settings.ini"
expected="$run/expected3.txt"
printf 'settings unreadable while the key maps loaded: saving is off until the host restarts\nfocus Timeline\nready\n' \
    >"$expected"
start_host "$run/kmdesk3.log" --user blocked
open_dialog
key_field F5
keys alt+c
xdotool type --delay 30 0x0103
keys alt+s alt+v
expect "save refused: the key maps loaded without reading all settings"
keys Escape
expect "dialog closed"
stop_host
check_log
[ -d "$blocked/Settings.ini" ] && [ -z "$(find "$blocked" -mindepth 1 -not -path "$blocked/Settings.ini")" ] ||
    fail "the refused save changed the user's settings folder: $(find "$blocked")"
echo "desktop test: passed"

# Sourced by the scripts that run Windows programs: starts one wineserver for
# the prefix PREFIX that serves every program of the run (a cold start per
# program would cost seconds each time) and stops it when the script exits.
# Usage: start_wine_session PREFIX
start_wine_session() {
    local prefix=$1
    mkdir -p "$prefix"
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver -p </dev/null >/dev/null 2>&1
    # The server stops at exit, and the caller's own clean-up still runs.
    local earlier=()
    eval "earlier=($(trap -p EXIT))"
    trap "WINEPREFIX='$prefix' wineserver -k 2>/dev/null || true${earlier[2]:+; ${earlier[2]}}" EXIT
    # Without this, Wine's services start from the first program and hold the
    # test runner's output pipe open.
    wine wineboot -i </dev/null >/dev/null 2>&1 || true
    # No display here: the null display driver keeps Wine from trying to start
    # a desktop on one, which can stall the first keyboard call of a program.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 || true
}

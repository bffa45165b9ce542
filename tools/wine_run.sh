#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR): a quiet Wine prefix of the tests' own, made once, and Unix line ends in what the program prints.
#
# Usage: tools/wine_run.sh PROGRAM.exe [ARGUMENT...]
# The prefix is ${SNAKE3_WINE_UNIT_PREFIX:-${XDG_CACHE_HOME:-~/.cache}/snake3/wine-unit},
# made with wineboot -i (tens of seconds) by the first run, under a lock. The program's exit
# code is this script's.
set -uo pipefail

export WINEPREFIX=${SNAKE3_WINE_UNIT_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/snake3/wine-unit}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
loader=${SNAKE3_WINE_LOADER:-/usr/lib/wine/wine64}
server=${SNAKE3_WINE_SERVER:-/usr/lib/wine/wineserver64}
unset DISPLAY WAYLAND_DISPLAY

complete() {
    [[ -f $WINEPREFIX/system.reg && -f $WINEPREFIX/user.reg && -f $WINEPREFIX/drive_c/windows/system32/kernel32.dll ]]
}

if ! complete; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec {lock}>"$WINEPREFIX.lock"
    flock "$lock"
    if ! complete; then
        rm -rf "$WINEPREFIX"
        "$loader" wineboot.exe -i >/dev/null 2>&1
        "$server" -w
        complete || { echo "wine_run.sh: wineboot -i left no complete prefix in $WINEPREFIX" >&2; exit 1; }
    fi
    exec {lock}>&-
fi

# What the program prints goes through files: Wine's services, which the
# first program starts, keep its output open long after it ended, and a pipe
# would hold CTest until they go. Windows' C runtime writes CR LF; CTest and
# GoogleTest's listing read lines.
out=$(mktemp "${TMPDIR:-/tmp}/wine_run.XXXXXX") || exit 1
err=$(mktemp "${TMPDIR:-/tmp}/wine_run.XXXXXX") || exit 1
trap 'rm -f "$out" "$err"' EXIT
"$loader" "$@" </dev/null >"$out" 2>"$err"
code=$?
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
exit "$code"

#!/usr/bin/env bash
# Measures the CPU share of snake3 sitting idle on its main menu (starts Xvfb when there is no display).
#
# Usage: tools/measure_idle_cpu.sh [path/to/snake3] [seconds]
# The game runs in a scratch folder holding a copy of RESOURCES, so the
# settings of the working tree are never touched.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build-sdl/snake3}")
seconds=${2:-10}
warmup=3   # the opening animation, then the menu settles

if [[ ! -x $bin ]]; then
    echo "no snake3 at $bin (build it: cmake --build build-sdl --target snake3)" >&2
    exit 1
fi

xvfb_pid=
game_pid=
work=$(mktemp -d)
cleanup() {
    if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null; then
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
    command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb" >&2; exit 1; }
    n=99
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [[ -e /tmp/.X11-unix/X$n ]] && break
        sleep 0.1
    done
    export DISPLAY=":$n"
    echo "started Xvfb on $DISPLAY"
fi

cp -r "$root/RESOURCES" "$work/"
cd "$work"
"$bin" >"$work/out.txt" 2>&1 &
game_pid=$!
sleep "$warmup"
if ! kill -0 "$game_pid" 2>/dev/null; then
    echo "snake3 ended early:" >&2
    cat "$work/out.txt" >&2
    exit 1
fi

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s%N)
c0=$(cpu_ticks)
sleep "$seconds"
c1=$(cpu_ticks)
t1=$(date +%s%N)

awk -v ticks=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN {
    cpu = ticks / hz; wall = ns / 1e9;
    printf "idle menu: %.2f s of CPU in %.2f s = %.1f%% of one core\n", cpu, wall, 100 * cpu / wall
}'

#!/usr/bin/env bash
# Measures the real window under a private Xvfb: launch-to-window time, CPU and wake-ups of the idle menu, play, an idle options screen and the hidden window, and peak RSS.
#
# Usage: tools/measure_idle_cpu.sh [path/to/snake3] [seconds] [launches]
#   seconds   how long each CPU share is measured (default 10)
#   launches  how many launches are timed until the window is mapped (default 5)
# Set XVFB_FIRST to the first X display number to try (default 99), and
# SHOT to a .png path to keep a picture of the screen at the end of play.
# With SNAKE3_SCALE=N (1 to 4) the window is shown N times as large, on a
# 3840 x 2160 screen. With SNAKE3_FULLSCREEN=1 the game runs in full screen
# (--fullscreen) on a 1920 x 1080 screen managed by openbox. With
# SNAKE3_WAYLAND=1 it runs on SDL's Wayland driver, its window on Weston (X11
# backend, pixman) inside the private Xvfb; only the idle menu, the peak RSS
# and SIGTERM are measured then (Weston's X window is all X sees).
# Measure a release build: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
# The CPU shares are % of one core; wake-ups are voluntary context switches
# per second, of the main thread and of all threads. The game runs in a
# scratch folder holding
# a copy of RESOURCES, so the settings of the working tree are never touched.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build-release/snake3}")
seconds=${2:-10}
launches=${3:-5}

# Goals.
max_idle=0.5
max_idle_wakeups=25
max_play=2
max_play_wakeups=35  # the NORMAL level's 25 steps a second + 10
max_quiet_wakeups=5  # an idle options screen; the hidden window
max_rss_mb=20
max_launch_ms=150

for tool in Xvfb xev xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages xvfb, x11-utils, xdotool)" >&2; exit 1; }
done
if [[ ! -x $bin ]]; then
    echo "no snake3 at $bin (build it: cmake --build build-release --target snake3)" >&2
    exit 1
fi

xvfb_pid=
wm_pid=
weston_pid=
game_pid=
xev_pid=
work=$(mktemp -d)
stop() {  # stop pid: ends one process this script started
    if [[ -n $1 ]] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$game_pid"
    stop "$xev_pid"
    stop "$wm_pid"
    stop "$weston_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server: nobody else maps windows on it, no window manager.
n=${XVFB_FIRST:-99}
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
scale=${SNAKE3_SCALE:-1}
fullscreen=${SNAKE3_FULLSCREEN:-0}
wayland=${SNAKE3_WAYLAND:-0}
screen=1024x768x24
[[ $scale == 1 ]] || screen=3840x2160x24
args=()
if [[ $fullscreen == 1 ]]; then
    command -v openbox >/dev/null || { echo "openbox is missing: full screen needs a window manager" >&2; exit 1; }
    screen=1920x1080x24
    args=(--fullscreen)
fi
[[ $wayland == 1 ]] && screen=1280x1024x24  # Weston's 1100 x 800 window in it
Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    sleep 0.1
done
export DISPLAY=":$n"
if [[ $fullscreen == 1 ]]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi
if [[ $wayland == 1 ]]; then
    command -v weston >/dev/null || { echo "weston is missing (package weston)" >&2; exit 1; }
    mkdir -m 700 "$work/runtime"
    XDG_RUNTIME_DIR="$work/runtime" weston --backend=x11-backend.so --use-pixman --idle-time=0 \
        --socket=snake3-measure --width=1100 --height=800 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 50); do
        [[ -e $work/runtime/snake3-measure ]] && break
        sleep 0.1
    done
    export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=snake3-measure SDL_VIDEODRIVER=wayland
    launches=0
fi
echo "Xvfb on $DISPLAY ($screen), $(nproc) cores, window scale $scale, full screen $fullscreen, Wayland $wayland, $bin"

cp -r "$root/RESOURCES" "$work/"
unset SNAKE3_DATA_DIR  # the game reads and writes the scratch RESOURCES
# Play runs through the walls with no special foods, so the snake, sent
# right, lives for as long as the measurement lasts.
printf 'highScore = 0\ndifficulty = 1\nisMaster = 0\nisWallHacker = 1\nshowSpecial = 0\n' \
    >"$work/RESOURCES/DATA/CUSTOM.QZ3"
cd "$work"
# Never the player's own display.conf.
export XDG_CONFIG_HOME="$work/config"

launch() {
    "$bin" "${args[@]}" >>"$work/out.txt" 2>&1 &
    game_pid=$!
}

# The window pixel of a canvas pixel (x y): at the scale, or in full screen
# on the picture 1395 x 1080 from x = 262.
at() {
    if [[ $fullscreen == 1 ]]; then
        echo $((262 + ($1 * 1395 + 697) / 814)) $((($2 * 1080 + 540) / 630))
    else
        echo $(($1 * scale)) $(($2 * scale))
    fi
}

# Sets launch_ms: milliseconds from starting the game until the X server
# maps its window, as seen by a client listening on the root window.
time_launch() {
    local fifo=$work/xev.fifo line start mapped
    rm -f "$fifo"
    mkfifo "$fifo"
    stdbuf -oL xev -root -event substructure >"$fifo" 2>/dev/null &
    xev_pid=$!
    exec 3<"$fifo"
    sleep 0.3  # xev is listening
    start=$EPOCHREALTIME
    launch
    mapped=
    while IFS= read -r -t 5 line <&3; do
        if [[ $line == MapNotify* ]]; then
            mapped=$EPOCHREALTIME
            break
        fi
    done
    exec 3<&-
    stop "$xev_pid"
    xev_pid=
    if [[ -z $mapped ]]; then
        echo "the window was not mapped within 5 s:" >&2
        cat "$work/out.txt" >&2
        exit 1
    fi
    launch_ms=$(awk -v a="${start/,/.}" -v b="${mapped/,/.}" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }')
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
# Voluntary context switches, one "thread-id count" line per thread.
switches() {
    local n
    for n in /proc/"$game_pid"/task/*; do
        awk -v tid="${n##*/}" '/^voluntary_ctxt_switches:/ { print tid, $2 }' "$n/status" 2>/dev/null || true
    done
}

# Over the next $seconds: cpu (% of one core), main_wakeups and
# all_wakeups (per second).
measure() {
    local t0 t1 c0 c1 s0 s1
    t0=$(date +%s%N)
    c0=$(cpu_ticks)
    s0=$(switches)
    sleep "$seconds"
    c1=$(cpu_ticks)
    s1=$(switches)
    t1=$(date +%s%N)
    # A thread that ended meanwhile (the sound device's, when it rests) takes
    # its count with it; one that started counts from zero.
    read -r cpu main_wakeups all_wakeups < <(awk -v ticks=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) \
        -v s0="$s0" -v s1="$s1" -v main="$game_pid" 'BEGIN {
            n = split(s0, a, "\n"); for (i = 1; i <= n; i++) { split(a[i], f, " "); before[f[1]] = f[2] }
            n = split(s1, b, "\n"); for (i = 1; i <= n; i++) {
                split(b[i], f, " "); d = f[2] - before[f[1]]; all += d; if (f[1] == main) m = d }
            secs = ns / 1e9
            printf "%.2f %.1f %.1f\n", 100 * ticks / hz / secs, m / secs, all / secs }')
}

alive() {
    if ! kill -0 "$game_pid" 2>/dev/null; then
        echo "snake3 ended early:" >&2
        cat "$work/out.txt" >&2
        exit 1
    fi
}

verdict() {  # value limit: "ok" when value <= limit; "-" when there is no limit
    if [[ $2 == - ]]; then echo -; return; fi
    awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0 ? "ok" : "OVER") }'
}

# Launches: each is timed to its mapped window, then ended.
times=()
for _ in $(seq "$launches"); do
    time_launch
    times+=("$launch_ms")
    stop "$game_pid"
    game_pid=
done
if [[ $launches -gt 0 ]]; then
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    median=$(echo "$sorted" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    printf 'launch -> window mapped: median %s ms (all: %s) [goal <= %s ms: %s]\n' \
        "$median" "$(echo "$sorted" | paste -sd ' ')" "$max_launch_ms" "$(verdict "$median" "$max_launch_ms")"
fi

report() {  # name cpu_goal wakeup_goal
    printf '%-18s %5s %% of one core [goal <= %s %%: %s]; wake-ups/s: main thread %s [goal <= %s: %s], all threads %s\n' \
        "$1:" "$cpu" "$2" "$(verdict "$cpu" "$2")" "$main_wakeups" "$3" "$(verdict "$main_wakeups" "$3")" "$all_wakeups"
}

# The idle menu, once the opening animation is over and the sound device
# has rested.
launch
sleep 5
alive
measure
alive
report "idle main menu" "$max_idle" "$max_idle_wakeups"
if [[ $wayland != 1 ]]; then
    wid=$(xdotool search --onlyvisible --name '^snake3$' | head -n 1)

    # Hidden (unmapped, as a minimised window is): nothing to show.
    xdotool windowunmap "$wid"
    sleep 1
    measure
    alive
    report "hidden menu" "-" "$max_quiet_wakeups"
    xdotool windowmap "$wid"
    sleep 1

    # OPTIONS, the pointer left on the board, then BACK.
    xdotool mousemove --window "$wid" $(at 709 341) click 1
    sleep 0.5
    xdotool mousemove --window "$wid" $(at 300 300)
    sleep 1.5
    measure
    alive
    report "idle options" "-" "$max_quiet_wakeups"
    xdotool mousemove --window "$wid" $(at 709 581) click 1
    sleep 0.5

    # START, pointer moved away over the board, snake sent right.
    xdotool mousemove --window "$wid" $(at 709 301) click 1
    sleep 0.5
    xdotool mousemove --window "$wid" $(at 300 300)
    xdotool windowfocus "$wid"
    # Held for a tenth of a second, as a player presses it.
    xdotool keydown d
    sleep 0.1
    xdotool keyup d
    sleep 1.5
    alive
    measure
    alive
    report "in play" "$max_play" "$max_play_wakeups"
fi

if [[ -n ${SHOT:-} ]] && command -v import >/dev/null; then
    import -window root "$SHOT"
fi

rss_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")
rss_mb=$(awk -v kb="$rss_kb" 'BEGIN { printf "%.1f\n", kb / 1024 }')
printf 'peak RSS (VmHWM): %s MiB [goal <= %s MiB: %s]\n' "$rss_mb" "$max_rss_mb" "$(verdict "$rss_mb" "$max_rss_mb")"

# SIGTERM in play: the game ends at once.
t0=$(date +%s%N)
kill -TERM "$game_pid"
wait "$game_pid" 2>/dev/null || true
term_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
game_pid=
printf 'SIGTERM -> exit: %s ms [goal <= 50 ms: %s]\n' "$term_ms" "$(verdict "$term_ms" 50)"

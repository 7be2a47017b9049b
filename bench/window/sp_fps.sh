#!/bin/sh
# Frames per second of the team match on "SP": the player and five shooter bots on the
# embedded service, quality 3, under Xvfb with Mesa's software OpenGL at 1280x720. The first
# frames are the connect window, so the rate in the match comes from the difference of a
# short and a long run (FRAMES and twice FRAMES); the long run's draws and triangles follow.
#   bench/window/sp_fps.sh [FRAMES]                  (default 1200)
# CPUS (default 0,1) pins the game and the X server; FINTIDE (default build/src/fintide) is the
# program; QUALITY (default 3) the level.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${FINTIDE:-$root/build/src/fintide}
frames=${1:-1200}
cpus=${CPUS:-0,1}
quality=${QUALITY:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The screenshots' match: CREATE ROOM, CONTINUE, JOIN, TEAM A, firing from 12 s on.
printf '%s\n' '{"t": 2.0, "gui": "CREATE ROOM"}' '{"t": 3.5, "gui": "CONTINUE"}' \
    '{"t": 7.0, "gui": "JOIN"}' '{"t": 8.0, "gui": "TEAM A"}' '{"t": 9.0, "gui": "JOIN"}' \
    '{"t": 12.0, "key_down": "space"}' >"$work/sp.jsonl"

# run N: an N-frame run; its wall seconds and the game process's CPU seconds (all its threads,
# the software rasterizer's included) go to $work/wallN and $work/cpuN.
run() {
    data=$work/data$1
    mkdir -p "$data"
    start=$(date +%s.%N)
    taskset -c "$cpus" xvfb-run -a -s "-screen 0 1280x720x24" \
        /usr/bin/time -f "%U + %S" -o "$work/cpu$1" \
        "$game" --data-dir "$data" --log warn --frames "$1" --quality "$quality" \
        --scene connect --bots 5 --input "$work/sp.jsonl" >"$work/out$1" 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >"$work/wall$1"
}
long=$((frames * 2))
run "$frames"
run "$long"
grep FPS "$work/out$long" >&2 || cat "$work/out$long" >&2
awk -v n="$frames" -v q="$quality" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    -v ws="$(cat "$work/wall$frames")" -v wl="$(cat "$work/wall$long")" \
    -v cs="$(cat "$work/cpu$frames")" -v cl="$(cat "$work/cpu$long")" 'BEGIN {
        split(cs, s, " [+] "); split(cl, l, " [+] ")
        printf "SP q%s, %d frames in the match: %.1f FPS, %.2f ms CPU a frame (load %s)\n",
            q, n, n / (wl - ws), 1000 * ((l[1] + l[2]) - (s[1] + s[2])) / n, load
    }'

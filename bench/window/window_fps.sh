#!/bin/sh
# Frames per second of the real window under Xvfb with Mesa's software OpenGL, at 1280x720,
# for both maps at the quality levels the game uses. The game's own --frames flag does the
# counting (30 warm-up frames, then FRAMES timed ones, vsync off).
#   bench/window/window_fps.sh [FRAMES]
# CPUS (default 0,1) pins the game and the X server to two cores, as the goal says; FINTIDE
# (default build/src/fintide) is the program to measure.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${FINTIDE:-$root/build/src/fintide}
frames=${1:-300}
cpus=${CPUS:-0,1}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for scene in "Hra" "island scene"; do
    for quality in 3 4 5; do
        taskset -c "$cpus" xvfb-run -a -s "-screen 0 1280x720x24" \
            "$game" --data-dir "$data" --log warn --frames "$frames" --quality "$quality" \
            --scene "$scene"
    done
done

#!/bin/sh
# Frames per second of the real window under Xvfb with Mesa's software OpenGL.
#   bench/window/window_fps.sh [SCENE] [FRAMES] [QUALITY] [SCREENSHOT.png]
# Builds a small driver against the build tree's libraries (configure and build first:
# cmake --build build). CPUS (default 0,1) pins the run to two cores, as the goal says.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
out=$build/bench_window
mkdir -p "$out"
flags=$build/src/CMakeFiles/fintide.dir/flags.make
defines=$(sed -n 's/^CXX_DEFINES = //p' "$flags")
includes=$(sed -n 's/^CXX_INCLUDES = //p' "$flags")
cxxflags=$(sed -n 's/^CXX_FLAGS = //p' "$flags")
# shellcheck disable=SC2086
c++ $defines $includes $cxxflags -c "$root/bench/window/window_fps_driver.cpp" -o "$out/driver.o"
link=$(sed -e "s#CMakeFiles/fintide.dir/app/main_game.cpp.o#$out/driver.o#" \
           -e "s#-o fintide #-o $out/window_fps_driver #" "$build/src/CMakeFiles/fintide.dir/link.txt")
(cd "$build/src" && sh -c "$link")
cpus=${CPUS:-0,1}
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
exec xvfb-run -a -s "-screen 0 1280x720x24" taskset -c "$cpus" "$out/window_fps_driver" "$@"

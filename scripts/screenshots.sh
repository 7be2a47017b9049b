#!/bin/sh
# The README's screenshots, taken from the real window under Xvfb with Mesa's software OpenGL.
#   scripts/screenshots.sh [OUT_DIR] [WxH]      (default docs/screenshots, 1280x720)
# Sea maps run a fixed number of frames at 1/60 s each, so a shot is the same picture every
# time; the online ones play in real time against bots on the embedded service and are pressed
# through by an input file, so they vary a little from run to run. FINTIDE (default
# build/src/fintide) is the program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=${FINTIDE:-$root/build/src/fintide}
out=${1:-$root/docs/screenshots}
size=${2:-1280x720}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# shot NAME ARGS...: one run of the game in its own data folder, its last frame to NAME.png.
# The window is opened at the screen's size: without a settings file it would keep its own.
shot() {
    name=$1
    shift
    data=$work/$name
    mkdir -p "$data"
    printf '[window]\nwidth = %s\nheight = %s\n' "${size%x*}" "${size#*x}" >"$data/window.toml"
    xvfb-run -a -s "-screen 0 ${size}x24" "$game" --data-dir "$data" --log warn \
        --settings "$data/window.toml" --screenshot "$out/$name.png" "$@" >/dev/null
    echo "$out/$name.png"
}

# inputs NAME LINE...: an input file of JSON lines.
inputs() {
    file=$work/$1.jsonl
    shift
    printf '%s\n' "$@" >"$file"
    echo "$file"
}

for quality in 3 5; do
    shot "hra_q$quality" --frames 150 --quality "$quality" --scene Hra
    shot "island_q$quality" --frames 150 --quality "$quality" --scene "island scene"
done
# A close-up of the seeded hunt's first bite, seen from the shark's side as its jaw closes on
# the swimmer: the middle of a frame drawn at twice the size.
width=${size%x*} height=${size#*x}
size_before=$size
size=$((2 * width))x$((2 * height))
shot bite --frames 129 --quality 5 --scene Hra --autopilot --seed 1 --screenshot-camera side
size=$size_before
convert "$out/bite.png" -crop "${width}x${height}+$((width / 2))+$((height / 2))" +repage "$out/bite.png"
shot menu --frames 60 --quality 3 --scene menu
# A new player's first minutes: the hint line, a kill with its +10 (the seeded hunt's first),
# the hunger warning (172 s without food), GAME OVER with the run (starved), the settings.
shot hints --frames 60 --quality 3 --scene Hra
shot kill --frames 360 --quality 3 --scene Hra --autopilot --seed 1
shot hunger --frames 10300 --quality 3 --scene Hra
shot gameover --frames 12400 --quality 3 --scene Hra
shot settings --frames 60 --quality 3 --scene menu \
    --input "$(inputs settings '{"t": 0.3, "button": "settings"}')"
lobby_input=$(inputs lobby '{"t": 1.0, "button": "online"}' '{"t": 2.0, "button": "play Hra"}')
shot lobby --seconds 14 --quality 3 --scene menu --bots 3 --input "$lobby_input"
shot lobby_ru --seconds 14 --quality 3 --scene menu --bots 3 --language 1 --input "$lobby_input"
# Online in "Hra" on a beach of the player's own with two bots: swimming, then (in Russian)
# paused with the player list open.
shot online --seconds 20 --quality 3 --scene menu --bots 2 \
    --input "$(inputs online '{"t": 2.0, "button": "online"}' '{"t": 3.0, "button": "play Hra"}' \
        '{"t": 6.0, "gui": "CREATE BEACH"}' '{"t": 11.0, "gui": "JOIN"}' \
        '{"t": 13.0, "key_down": "w"}' '{"t": 15.0, "key_up": "w"}')"
shot online_ru --seconds 18 --quality 3 --scene menu --bots 2 --language 1 \
    --input "$(inputs online_ru '{"t": 2.0, "button": "online"}' '{"t": 3.0, "button": "play Hra"}' \
        '{"t": 6.0, "gui": "СОЗДАТЬ ДОМ"}' '{"t": 11.0, "gui": "ПРИСОЕДИНИТЬСЯ"}' \
        '{"t": 13.5, "gui": "ПАУЗЫ"}' \
        '{"t": 15.0, "gui": "список игроков:"}')"
shot connect --frames 60 --quality 3 --scene connect
# Five shooter bots and the player in a team match on each arena at both levels, about 40 s
# after the room is made, the player firing from 12 s on ("SP2" is MILITARY BASE).
for quality in 3 5; do
    shot "sp_q$quality" --frames 2400 --quality "$quality" --scene connect --bots 5 \
        --input "$(inputs sp '{"t": 2.0, "gui": "CREATE ROOM"}' '{"t": 3.5, "gui": "CONTINUE"}' \
            '{"t": 8.0, "gui": "TEAM A"}' '{"t": 12.0, "key_down": "space"}')"
    shot "sp2_q$quality" --frames 2400 --quality "$quality" --scene connect --bots 5 \
        --input "$(inputs sp2 '{"t": 2.0, "gui": "CREATE ROOM"}' '{"t": 3.0, "gui": "MILITARY BASE"}' \
            '{"t": 3.5, "gui": "CONTINUE"}' '{"t": 8.0, "gui": "TEAM A"}' \
            '{"t": 12.0, "key_down": "space"}')"
    shot "playground_q$quality" --seconds 22 --quality "$quality" --scene menu --bots 2 \
        --input "$(inputs playground '{"t": 2.0, "button": "online"}' \
            '{"t": 3.0, "button": "play Hra"}' '{"t": 5.0, "button": "level 3"}' \
            '{"t": 6.0, "gui": "CREATE BEACH"}' '{"t": 11.0, "gui": "JOIN"}' \
            '{"t": 14.0, "key_down": "w"}' '{"t": 16.0, "key_up": "w"}')"
done
# On a small screen, where the pause window would reach the touch controls: the pet's
# playground paused at 800x600, the window ending above the stick, the riding buttons and the
# food bar; and the team match's player seen from his left (the shot's camera).
size_before=$size
size=800x600
shot playground_pause --seconds 20 --quality 3 --scene menu --bots 2 \
    --input "$(inputs playground_pause '{"t": 2.0, "button": "online"}' \
        '{"t": 3.0, "button": "play Hra"}' '{"t": 5.0, "button": "level 3"}' \
        '{"t": 6.0, "gui": "CREATE BEACH"}' '{"t": 11.0, "gui": "JOIN"}' \
        '{"t": 14.0, "key_down": "w"}' '{"t": 16.0, "key_up": "w"}' '{"t": 17.0, "gui": "PAUSE"}')"
size=$size_before
shot sp_side --frames 1200 --quality 3 --scene connect --bots 5 --screenshot-camera side \
    --input "$(inputs sp_side '{"t": 2.0, "gui": "CREATE ROOM"}' '{"t": 3.5, "gui": "CONTINUE"}' \
        '{"t": 8.0, "gui": "TEAM A"}' '{"t": 12.0, "key_down": "space"}')"

#!/bin/sh
# Measures the program as a user starts it, on a virtual X display, each run
# with a fresh home folder: the time from its start until the main window is
# on screen, its resident memory, and its processor load idle in the menu and
# in an untouched game (level 1, A-type), as a share of one core.
# Targets: window under 300 ms; about 40 MB; idle in the menu 0.0 % without a
# sound device and at most 0.15 % with music playing; under 0.5 % in a game.
#
# Needs xvfb and xdotool (apt-get install xvfb xdotool) and a build in
# build/dist (or the program folder given as DIST). Prints one line per run.
#   RUNS=7 SECONDS_IDLE=20 SOUND=none tools/bench-startup.sh
# SOUND=none: no sound device (the silent player); SOUND=device: SDL's
# "disk" driver into /dev/null, which takes samples in real time as a sound
# card does, so the music is decoded and mixed.
set -e
cd "$(dirname "$0")/.."
RUNS=${RUNS:-5}
SECONDS_IDLE=${SECONDS_IDLE:-20}
SOUND=${SOUND:-none}
DIST=${DIST:-build/dist}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-:97}

Xvfb "$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
HOMES=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null; rm -rf "$HOMES"' EXIT
sleep 1
export DISPLAY=$DISPLAY_NUMBER
# As on a machine without a desktop session: no session bus.
unset DBUS_SESSION_BUS_ADDRESS
if [ "$SOUND" = device ]; then
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
else
  # A driver name that no device answers to: the same as having none.
  export SDL_AUDIODRIVER=none
fi

# Processor time of all threads of the process, in nanoseconds (the
# scheduler's own count: finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
# Processor load of the process over SECONDS_IDLE, in percent of one core.
load() {
  t0=$(cpu_ns "$1"); s0=$(date +%s%N)
  sleep "$SECONDS_IDLE"
  t1=$(cpu_ns "$1"); s1=$(date +%s%N)
  awk -v t="$((t1 - t0))" -v ns="$((s1 - s0))" 'BEGIN { printf "%.3f", 100 * t / ns }'
}

i=0
while [ $i -lt "$RUNS" ]; do
  home="$HOMES/run$i"
  mkdir -p "$home"
  start=$(date +%s%N)
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" "$DIST/Brimfall" >/dev/null 2>&1 &
  GAME=$!
  # Asked every 5 ms (xdotool's own --sync waits in half seconds).
  until window=$(xdotool search --onlyvisible --name "Morvino Brimfall" 2>/dev/null); do sleep 0.005; done
  end=$(date +%s%N)
  sleep 2
  rss=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$GAME/status")
  plugins=$(grep -c 'plugins/imageformats/' "/proc/$GAME/maps" || true)
  menu=$(load $GAME)
  # Singleplayer, then Start: places in the window's client area.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 100)) $((Y + 184)) click 1
  sleep 0.3
  xdotool mousemove $((X + 290)) $((Y + 324)) click 1
  sleep 2
  game=$(load $GAME)
  echo "window $(( (end - start) / 1000000 )) ms, memory $rss MB, image plugins $plugins, menu $menu %, game $game %"
  kill $GAME
  wait $GAME 2>/dev/null || true
  i=$((i + 1))
done

#!/bin/sh
# Measures how long Brimfall takes from its start until its main window is
# on screen, on a virtual X display. Target: under 300 ms.
# Needs the packages xvfb and xdotool (apt-get install xvfb xdotool) and a
# build in build/dist. Prints one time per run, in milliseconds.
set -e
cd "$(dirname "$0")/.."
RUNS=${RUNS:-5}
DISPLAY_NUMBER=:97
Xvfb $DISPLAY_NUMBER -screen 0 1280x1024x24 >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null' EXIT
sleep 1
export DISPLAY=$DISPLAY_NUMBER
i=0
while [ $i -lt "$RUNS" ]; do
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy build/dist/Brimfall >/dev/null 2>&1 &
  GAME=$!
  # Asked every 5 ms (xdotool's own --sync waits in half seconds).
  until xdotool search --onlyvisible --name "Morvino Brimfall" >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) ms"
  kill $GAME
  wait $GAME 2>/dev/null || true
  i=$((i + 1))
done

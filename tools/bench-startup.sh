#!/bin/sh
# Measures the game's start as a user gets it, side by side with a reference
# window built by the project (build/bench/startup_reference: the main
# window's size and font, made as the game makes its windows, nothing else).
# Each run starts both programs in turn (the order alternates), each with a
# fresh home folder and a fresh virtual X server, and measures:
#   - the time from the program's start until its window is on screen;
#   - the number of shared libraries mapped when the window shows;
#   - resident (RSS) and proportional (PSS) memory, the number of shared
#     libraries mapped and of image-format plugins among them, 2 s after the
#     window showed, with the music on (the game's default settings);
#   - the game's processor load idle in the menu and, unless GAME_LOAD=0, in
#     an untouched game (level 1, A-type), as a share of one core.
# At the end of each set: the medians, and the game's median time over the
# reference's.
# Targets: time at most 1.3 x the reference's, with and without a sound
# device; RSS at most 32 MB and idle in the menu 0.0 % without one; at most
# 0.15 % idle with music playing; under 0.5 % in a game.
#
# Needs xvfb and xdotool (apt-get install xvfb xdotool) and a build: the game
# in build/dist (or the program folder given as DIST), the reference in
# build/bench (or the program given as REFERENCE).
#   RUNS=7 SECONDS_IDLE=20 SOUND=both tools/bench-startup.sh
# SOUND: system - the sound driver is left to the sound library, as a user
#   starts the game (on a machine without a sound card: no device);
#   disk - SDL's "disk" driver into /dev/null, which takes samples in real
#   time as a sound card does, so the music is decoded and mixed;
#   both - a set of each (the default); any other word is a driver name for
#   SDL_AUDIODRIVER (e.g. dummy).
set -e
cd "$(dirname "$0")/.."
RUNS=${RUNS:-7}
SECONDS_IDLE=${SECONDS_IDLE:-20}
GAME_LOAD=${GAME_LOAD:-1}
SOUND=${SOUND:-both}
DIST=${DIST:-build/dist}
REFERENCE=${REFERENCE:-build/bench/startup_reference}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-:97}
export DISPLAY=$DISPLAY_NUMBER
# As on a machine without a desktop session: no session bus.
unset DBUS_SESSION_BUS_ADDRESS

for program in "$DIST/Brimfall" "$REFERENCE"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

WORK=$(mktemp -d)
XVFB=
trap '[ -n "$XVFB" ] && kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT

start_display() {
  Xvfb "$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.05; done
}
stop_display() {
  kill $XVFB 2>/dev/null || true
  wait $XVFB 2>/dev/null || true
  XVFB=
}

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

# measure KIND PROGRAM TITLE HOME: one start on a fresh display; appends
# "KIND ms rss pss libs libs-at-the-window [menu game]" to $WORK/results.
measure() {
  kind=$1 program=$2 title=$3 home=$4
  mkdir -p "$home"
  start_display
  start=$(date +%s%N)
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" "$program" >/dev/null 2>&1 &
  pid=$!
  # Asked every 5 ms (xdotool's own --sync waits in half seconds).
  until window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null); do sleep 0.005; done
  end=$(date +%s%N)
  shown_libs=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u | wc -l)
  sleep 2
  rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  pss=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
  libs=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u | wc -l)
  plugins=$(grep -c 'plugins/imageformats/' "/proc/$pid/maps" || true)
  ms=$(( (end - start) / 1000000 ))
  line="$kind $ms $rss $pss $libs $shown_libs"
  shown="window $ms ms, RSS $rss MB, PSS $pss MB, libraries $shown_libs at the window and $libs 2 s later,"
  shown="$shown image plugins $plugins"
  if [ "$kind" = game ]; then
    menu=$(load $pid)
    game=-
    if [ "$GAME_LOAD" = 1 ]; then
      # Singleplayer, then Start: places in the window's client area.
      eval "$(xdotool getwindowgeometry --shell "$window")"
      xdotool mousemove $((X + 100)) $((Y + 184)) click 1
      sleep 0.3
      xdotool mousemove $((X + 290)) $((Y + 324)) click 1
      sleep 2
      game=$(load $pid)
    fi
    line="$line $menu $game"
    shown="$shown, menu $menu %, game $game %"
  fi
  echo "$line" >>"$WORK/results"
  printf '  %-9s %s\n' "$kind" "$shown"
  kill $pid
  wait $pid 2>/dev/null || true
  stop_display
}

# median KIND COLUMN: the median of a column of the results of one kind.
median() {
  awk -v kind="$1" -v col="$2" '$1 == kind && $col != "-" { print $col }' "$WORK/results" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
          else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
largest() {
  awk -v kind="$1" -v col="$2" '$1 == kind && $col != "-" { print $col }' "$WORK/results" | sort -n | tail -1
}

run_set() {
  sound=$1
  case "$sound" in
    system) unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE ;;
    disk) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ;;
    *) export SDL_AUDIODRIVER="$sound"; unset SDL_DISKAUDIOFILE ;;
  esac
  echo "sound: $sound"
  : >"$WORK/results"
  i=0
  while [ $i -lt "$RUNS" ]; do
    echo " run $((i + 1))"
    # The order alternates, so that neither program always comes first.
    if [ $((i % 2)) -eq 0 ]; then
      measure game "$DIST/Brimfall" "Morvino Brimfall" "$WORK/$sound-game$i"
      measure reference "$REFERENCE" "Startup Reference" "$WORK/$sound-reference$i"
    else
      measure reference "$REFERENCE" "Startup Reference" "$WORK/$sound-reference$i"
      measure game "$DIST/Brimfall" "Morvino Brimfall" "$WORK/$sound-game$i"
    fi
    i=$((i + 1))
  done
  game_ms=$(median game 2)
  reference_ms=$(median reference 2)
  ratio=$(awk -v a="$game_ms" -v b="$reference_ms" 'BEGIN { printf "%.2f", a / b }')
  echo " medians ($sound, $RUNS runs):"
  echo "  game      window $game_ms ms, RSS $(median game 3) MB, PSS $(median game 4) MB," \
    "libraries $(median game 6) at the window and $(median game 5) 2 s later," \
    "menu $(median game 7) % (at most $(largest game 7) %), game $(median game 8) %"
  echo "  reference window $reference_ms ms, RSS $(median reference 3) MB, PSS $(median reference 4) MB," \
    "libraries $(median reference 6) at the window and $(median reference 5) 2 s later"
  echo "  time to window: game / reference = $ratio"
}

if [ "$SOUND" = both ]; then
  run_set system
  run_set disk
else
  run_set "$SOUND"
fi

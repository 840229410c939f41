#!/bin/sh
# Measures the game's start as a user gets it, side by side with a reference
# window built by the project (build/bench/startup_reference: the main
# window's size and font, made as the game makes its windows, nothing else)
# and with a bare Qt window (build/bench/startup_bare_window). Each run
# starts the three programs in turn (the order rotates), each with a fresh
# home folder and a fresh virtual X server, and measures:
#   - the time from the program's start until the X server maps its window
#     (build/bench/window_map_clock waits for that event);
#   - the number of shared libraries mapped at that moment;
#   - resident (RSS) and proportional (PSS) memory, the number of shared
#     libraries mapped and of image-format plugins among them, 2 s after the
#     window showed;
#   - the game's processor load and the bytes it writes (the sound device's
#     among them) idle in the menu and, unless GAME_LOAD=0, the load in an
#     untouched game (level 1, A-type), as a share of one core.
# At the end of each set: the medians, and the game's median time over the
# reference's and over the bare window's.
# Targets: time at most 1.3 x the reference's, with and without a sound
# device, and with a sound device within 5 % of the time without one; RSS at
# most 32 MB without one; idle in the menu with the music off 0.000 % and no
# bytes written, with or without a sound device; at most 0.15 % idle with
# music playing; under 0.5 % in a game.
#
# Needs xvfb, xdotool for the load in a game (not with GAME_LOAD=0)
# (apt-get install xvfb xdotool) and a build: the game in build/dist (or the
# program folder given as DIST), the benchmark programs in build/bench (or
# the folder given as BENCH).
#   RUNS=7 SECONDS_IDLE=20 SOUND=both MUSIC=on tools/bench-startup.sh
# SOUND: system - the sound driver is left to the sound library, as a user
#   starts the game (on a machine without a sound card: no device);
#   disk - SDL's "disk" driver into /dev/null, which takes samples in real
#   time as a sound card does, so the music is decoded and mixed;
#   both - a set of each (the default); any other word is a driver name for
#   SDL_AUDIODRIVER (e.g. dummy).
# MUSIC: on - the game's default settings (the default); off - settings
#   with the music switched off (sounds on).
set -e
cd "$(dirname "$0")/.."
RUNS=${RUNS:-7}
SECONDS_IDLE=${SECONDS_IDLE:-20}
GAME_LOAD=${GAME_LOAD:-1}
SOUND=${SOUND:-both}
MUSIC=${MUSIC:-on}
DIST=${DIST:-build/dist}
BENCH=${BENCH:-build/bench}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-:97}
export DISPLAY=$DISPLAY_NUMBER
# As on a machine without a desktop session: no session bus.
unset DBUS_SESSION_BUS_ADDRESS

CLOCK=$BENCH/window_map_clock
for program in "$DIST/Brimfall" "$BENCH/startup_reference" "$BENCH/startup_bare_window" "$CLOCK"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

WORK=$(mktemp -d)
XVFB=
trap '[ -n "$XVFB" ] && kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT

# The clock waits for the X server to answer.
start_display() {
  Xvfb "$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
}
stop_display() {
  kill $XVFB 2>/dev/null || true
  wait $XVFB 2>/dev/null || true
  XVFB=
}

# Processor time of all threads of the process, in nanoseconds (the
# scheduler's own count: finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
# Bytes the process has handed to write calls (files, devices, sockets).
written() { awk '/^wchar:/ { print $2 }' /proc/"$1"/io; }
# Processor load of the process over SECONDS_IDLE, in percent of one core,
# and the bytes it wrote meanwhile.
load() {
  t0=$(cpu_ns "$1"); w0=$(written "$1"); s0=$(date +%s%N)
  sleep "$SECONDS_IDLE"
  t1=$(cpu_ns "$1"); w1=$(written "$1"); s1=$(date +%s%N)
  awk -v t="$((t1 - t0))" -v ns="$((s1 - s0))" -v w="$((w1 - w0))" 'BEGIN { printf "%.3f %d", 100 * t / ns, w }'
}

# Settings.dat with the music off: record files of 256-byte records, each a
# length byte, the text and zeros.
settings_music_off() {
  mkdir -p "$1/.local/share/Brimfall"
  for text in 0 1 1 0 1 0 0 English; do
    printf "\\$(printf %03o ${#text})%s" "$text"
    head -c $((255 - ${#text})) /dev/zero
  done >"$1/.local/share/Brimfall/Settings.dat"
}

# measure KIND PROGRAM TITLE HOME: one start on a fresh display; appends
# "KIND ms rss pss libs libs-at-the-map [menu menu-bytes game]" to
# $WORK/results.
measure() {
  kind=$1 program=$2 title=$3 home=$4
  mkdir -p "$home"
  [ "$kind" = game ] && [ "$MUSIC" = off ] && settings_music_off "$home"
  start_display
  : >"$WORK/map"
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" "$CLOCK" "$title" "$program" >"$WORK/map" &
  clock=$!
  # The clock keeps the time itself; this only waits for its line.
  until [ -s "$WORK/map" ] || ! kill -0 $clock 2>/dev/null; do sleep 0.01; done
  read -r pid ms shown_libs window X Y <"$WORK/map" || { echo "$kind: no window" >&2; exit 1; }
  sleep 2
  rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  pss=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
  libs=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u | wc -l)
  plugins=$(grep -c 'plugins/imageformats/' "/proc/$pid/maps" || true)
  line="$kind $ms $rss $pss $libs $shown_libs"
  shown="window $ms ms, RSS $rss MB, PSS $pss MB, libraries $shown_libs at the map and $libs 2 s later,"
  shown="$shown image plugins $plugins"
  if [ "$kind" = game ]; then
    set -- $(load $pid)
    menu=$1 menu_bytes=$2
    game=-
    if [ "$GAME_LOAD" = 1 ]; then
      # Singleplayer, then Start: places in the window's client area.
      xdotool mousemove $((X + 100)) $((Y + 184)) click 1
      sleep 0.3
      xdotool mousemove $((X + 290)) $((Y + 324)) click 1
      sleep 2
      set -- $(load $pid)
      game=$1
    fi
    line="$line $menu $menu_bytes $game"
    shown="$shown, menu $menu % and $menu_bytes bytes written, game $game %"
  fi
  echo "$line" >>"$WORK/results"
  printf '  %-9s %s\n' "$kind" "$shown"
  kill $pid
  wait $clock 2>/dev/null || true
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

measure_game() { measure game "$DIST/Brimfall" "Morvino Brimfall" "$WORK/$1-game$2"; }
measure_reference() { measure reference "$BENCH/startup_reference" "Startup Reference" "$WORK/$1-reference$2"; }
measure_bare() { measure bare "$BENCH/startup_bare_window" "Bare Window" "$WORK/$1-bare$2"; }

run_set() {
  sound=$1
  case "$sound" in
    system) unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE ;;
    disk) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ;;
    *) export SDL_AUDIODRIVER="$sound"; unset SDL_DISKAUDIOFILE ;;
  esac
  echo "sound: $sound, music: $MUSIC"
  : >"$WORK/results"
  i=0
  while [ $i -lt "$RUNS" ]; do
    echo " run $((i + 1))"
    # The order rotates, so that no program always comes first.
    case $((i % 3)) in
      0) measure_game "$sound" $i; measure_reference "$sound" $i; measure_bare "$sound" $i ;;
      1) measure_reference "$sound" $i; measure_bare "$sound" $i; measure_game "$sound" $i ;;
      2) measure_bare "$sound" $i; measure_game "$sound" $i; measure_reference "$sound" $i ;;
    esac
    i=$((i + 1))
  done
  game_ms=$(median game 2)
  echo "$sound $game_ms" >>"$WORK/sets"
  echo " medians ($sound, $RUNS runs):"
  echo "  game      window $game_ms ms, RSS $(median game 3) MB, PSS $(median game 4) MB," \
    "libraries $(median game 6) at the map and $(median game 5) 2 s later," \
    "menu $(median game 7) % (at most $(largest game 7) %) and $(median game 8) bytes written" \
    "(at most $(largest game 8)), game $(median game 9) %"
  for kind in reference bare; do
    printf '  %-9s %s\n' "$kind" "window $(median $kind 2) ms, RSS $(median $kind 3) MB, PSS $(median $kind 4) MB, libraries $(median $kind 6) at the map and $(median $kind 5) 2 s later"
  done
  echo "  time to the map: game / reference = $(ratio "$game_ms" "$(median reference 2)")," \
    "game / bare window = $(ratio "$game_ms" "$(median bare 2)")"
}

: >"$WORK/sets"
if [ "$SOUND" = both ]; then
  run_set system
  run_set disk
  echo "time to the map with the disk driver / without it: $(ratio "$(awk '$1 == "disk" { print $2 }' "$WORK/sets")" \
    "$(awk '$1 == "system" { print $2 }' "$WORK/sets")")"
else
  run_set "$SOUND"
fi

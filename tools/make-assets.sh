#!/bin/sh
# Regenerates all of Brimfall's own art, sounds and music:
#   resources/bitmaps/*.png, resources/icons/*.png, resources/animation/Loading.gif,
#   resources/sounds/*.wav and data/music/*.mp3.
# The generated files are committed, so building the game needs none of the
# tools used here (Debian's python3 with python3-numpy and python3-pil, sox,
# lame).  The scripts use fixed seeds: every run gives the same files.
#
# Usage: tools/make-assets.sh [bitmaps] [sounds] [music]   (default: all)
set -e

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
py=/usr/bin/python3
work="$here/out"
mkdir -p "$work"

for tool in $py sox lame; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make-assets: $tool is missing" >&2; exit 1; }
done
$py -c 'import numpy, PIL' 2>/dev/null || {
  echo "make-assets: $py needs python3-numpy and python3-pil" >&2; exit 1; }

what="$*"
[ -n "$what" ] || what="bitmaps sounds music"

cd "$here/assets"
for part in $what; do
  case "$part" in
    bitmaps)
      echo "Bitmaps, icons and animation"
      $py bitmaps.py "$root"
      ;;
    sounds)
      echo "Sounds"
      $py sounds.py "$root" "$work"
      ;;
    music)
      echo "Music"
      mkdir -p "$root/data/music"
      # Render the three tracks side by side, then encode each.
      pids=""
      for t in the_game electro_mood stomra_theme; do
        $py music.py "$t" "$work/$t.wav" &
        pids="$pids $!"
      done
      for p in $pids; do wait "$p"; done
      while IFS='|' read -r t title; do
        lame --quiet --noreplaygain -b 128 -q 2 \
          --tt "$title" --ta "Morvino" --tl "Brimfall" \
          "$work/$t.wav" "$root/data/music/$title.mp3"
        echo "  $title.mp3  $(wc -c < "$root/data/music/$title.mp3") bytes"
      done <<EOF
the_game|The Game
electro_mood|Electro Mood
stomra_theme|Stomra Theme
EOF
      ;;
    *)
      echo "make-assets: unknown part '$part' (bitmaps, sounds, music)" >&2
      exit 1
      ;;
  esac
done

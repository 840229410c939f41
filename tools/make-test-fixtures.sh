#!/bin/sh
# Makes the short sound files that the audio tests play to their end.
# Needs sox and lame; the results are committed.
set -e
cd "$(dirname "$0")/../tests/platform/fixtures"
sox -n -r 44100 -c 1 -b 16 short.wav synth 0.3 sine 660 fade 0.01 0.3 0.05 vol 0.5
lame --quiet -b 64 short.wav short.mp3

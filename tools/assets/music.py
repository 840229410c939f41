#!/usr/bin/python3
"""Renders one of Brimfall's music tracks to a 16-bit stereo WAV.

Usage: music.py TRACK OUT.wav   (TRACK: the_game, electro_mood, stomra_theme)

make-assets.sh then encodes the WAV to MP3 with lame.
"""
import importlib
import sys
import time

import numpy as np

import synth as s
from synth import SR


def main():
    name, out = sys.argv[1], sys.argv[2]
    mod = importlib.import_module("track_" + name)
    t = time.time()
    x = mod.render()
    s.write_wav(out, x, SR, 16, dither_seed=s.seed_of(name))
    rms = 20 * np.log10(np.sqrt(np.mean(x ** 2)) + 1e-12)
    print("  %-14s %6.1f s  peak %.3f  rms %.1f dBFS  (%.0f s to render)"
          % (mod.TITLE, x.shape[1] / SR, np.max(np.abs(x)), rms, time.time() - t))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes Brimfall's seven sound effects.

Usage: sounds.py REPO_ROOT WORK_DIR

Each sound is rendered at 44100 Hz, resampled with sox where its file asks
for a lower rate, and written as mono PCM WAV in resources/sounds/ with the
exact length the game expects.
"""
import os
import subprocess
import sys

import numpy as np

import synth as s
from synth import SR

# name: (rate, bits, seconds)
FORMATS = {
    "Plock": (44100, 16, 0.26),
    "Linekill": (44100, 16, 1.57),
    "4er": (11025, 8, 1.39),
    "Levelup": (44100, 8, 4.97),
    "Meep": (44100, 16, 0.73),
    "OpponentLine": (44100, 16, 1.00),
    "GameFound": (22050, 16, 6.64),
}


class Mono:
    """A mono mixing buffer addressed in seconds."""

    def __init__(self, seconds):
        self.n = int(round(seconds * SR))
        self.x = np.zeros(self.n)
        self.send = np.zeros(self.n)

    def add(self, sig, t, gain=1.0, verb=0.0):
        i = int(round(t * SR))
        if i >= self.n:
            return
        sig = np.asarray(sig)
        m = min(len(sig), self.n - i)
        self.x[i:i + m] += gain * sig[:m]
        if verb:
            self.send[i:i + m] += verb * gain * sig[:m]

    def render(self, room=None):
        out = self.x.copy()
        if room is not None and np.any(self.send):
            wet = s.convolve(np.stack([self.send, self.send]), room)
            out += 0.5 * (wet[0] + wet[1])
        return out


def parse_seq(text, bpm, t0=0.0):
    """'C5:0.5 r:0.25 E5+G5:1' -> [(seconds, duration_s, [freqs])]."""
    beat = 60.0 / bpm
    t = t0
    ev = []
    for tok in text.split():
        if tok == "|":
            continue
        name, dur = tok.split(":")
        d = float(eval(dur, {}, {})) * beat
        if name != "r":
            ev.append((t, d, [float(s.mtof(s.midi(p))) for p in name.split("+")]))
        t += d
    return ev


# ------------------------------------------------------------------- sounds

def plock():
    m = Mono(0.26)
    n = m.n
    t = np.arange(n) / SR
    # Low thud: a short downward pitch sweep.
    f = 68 + 150 * np.exp(-t / 0.018)
    thud = np.sin(2 * np.pi * np.cumsum(f) / SR) * s.perc(n, SR, 0.0015, 0.032)
    # Wooden knock on top.
    knock = s.fm(620.0, n, SR, ratio=1.47, index=1.4 * np.exp(-t / 0.01)) * s.perc(n, SR, 0.0008, 0.018)
    rng = s.rng_for("plock")
    tick = s.fft_filter(rng.standard_normal(n), SR, s.bp_resp(1200, 4500)) * np.exp(-t / 0.004)
    m.add(thud, 0, 0.9)
    m.add(knock, 0, 0.45)
    m.add(tick, 0, 0.10)
    room = s.make_ir(length=0.4, rt_low=0.18, rt_high=0.08, predelay=0.004, seed=11)
    m.send[:] = 0.12 * (0.9 * thud + 0.3 * knock)
    return m.render(room)


def linekill():
    m = Mono(1.57)
    room = s.make_ir(length=1.6, rt_low=1.1, rt_high=0.5, seed=12)
    # A bright rising arpeggio in E major, bells over a soft pluck.
    notes = ["B4", "E5", "G#5", "B5", "E6", "G#6", "B6"]
    for k, nm in enumerate(notes):
        f = float(s.mtof(s.midi(nm)))
        t = 0.012 + k * 0.058
        g = 0.55 + 0.05 * k
        bell = s.fft_filter(s.v_bell(f, 0.1, decay=0.45 + 0.05 * k, ratio=3.0), SR, s.lp_resp(6500, 2))
        m.add(bell, t, g * 0.7, verb=0.45)
        m.add(s.v_pluck(f * 0.5, 0.08, bright=0.8, decay=0.22), t, g * 0.5, verb=0.3)
    # Shimmer: a band of noise sweeping upwards with the notes.
    sweep = s.riser(0.45, f_lo=1500, f_hi=9000, seed=3)
    sweep *= np.linspace(1, 0.2, len(sweep)) ** 0.5
    m.add(sweep, 0.0, 0.35, verb=0.5)
    # Warm chord underneath that fades out.
    for nm in ("E4", "B4", "G#4"):
        f = float(s.mtof(s.midi(nm)))
        m.add(s.v_epiano(f, 0.45, release=0.25), 0.05, 0.22, verb=0.35)
    return s.fft_filter(m.render(room), SR, s.lp_resp(7000, 2))


def four_rows():
    m = Mono(1.39)
    room = s.make_ir(length=1.4, rt_low=1.0, rt_high=0.45, seed=13)
    # Impact: kick, low boom and a crash.
    m.add(s.d_kick(f0=130, f1=42, decay=0.35, punch=2.0), 0.0, 0.9, verb=0.1)
    m.add(s.d_tom(70.0, decay=0.5, length=1.2), 0.0, 0.6, verb=0.2)
    m.add(s.d_crash(decay=0.9, length=1.4), 0.0, 0.7, verb=0.2)
    # Fast brass run up a C major chord, then the full chord held.
    run = ["C4", "E4", "G4", "C5", "E5"]
    for k, nm in enumerate(run):
        f = float(s.mtof(s.midi(nm)))
        m.add(s.v_brass(f, 0.12, cutoff=1800, attack=0.01), 0.03 + 0.06 * k, 0.45, verb=0.3)
    chord = ["C4", "G4", "C5", "E5", "G5"]
    for nm in chord:
        f = float(s.mtof(s.midi(nm)))
        m.add(s.v_brass(f, 0.55, cutoff=2000, attack=0.02, release=0.25), 0.34, 0.42, verb=0.35)
    m.add(s.v_bass(float(s.mtof(s.midi("C2"))), 0.6, cutoff=300, release=0.2), 0.34, 0.8)
    m.add(s.d_snare(), 0.34, 0.55, verb=0.3)
    m.add(s.d_crash(decay=0.7, length=1.1), 0.34, 0.45, verb=0.2)
    for k, nm in enumerate(["C6", "E6", "G6", "C7"]):
        f = float(s.mtof(s.midi(nm)))
        m.add(s.v_bell(f, 0.1, decay=0.35), 0.36 + 0.045 * k, 0.3, verb=0.5)
    return m.render(room)


def levelup():
    bpm = 128.0
    beat = 60 / bpm
    m = Mono(4.97)
    room = s.make_ir(length=2.0, rt_low=1.4, rt_high=0.6, seed=14)
    mel = "C5:0.25 D5:0.25 E5:0.25 G5:0.75 E5:0.5 G5:1 | A5:0.5 G5:0.5 A5:0.5 B5:0.5 C6:3.4"
    for t, d, fs in parse_seq(mel, bpm, 0.04):
        for f in fs:
            m.add(s.v_brass(f, d * 0.92, cutoff=2200, attack=0.015, vib=14), t, 0.62, verb=0.3)
            m.add(s.v_lead(f * 2, d * 0.9, shape="square", cutoff=2800, vib=8, release=0.1), t, 0.07, verb=0.3)
    # Chord stabs under the tune; the last chord rings.
    chords = ("r:0.75 C4+E4+G4:0.6 r:0.15 C4+E4+G4:0.4 r:0.1 C4+E4+G4:1 | "
              "F4+A4+C5:0.5 r:0.5 G4+B4+D5:0.5 r:0.5 C4+E4+G4+C5:3.4")
    for t, d, fs in parse_seq(chords, bpm, 0.04):
        for f in fs:
            m.add(s.v_brass(f, d * 0.9, cutoff=1500, attack=0.02, release=0.3), t, 0.25, verb=0.35)
    bass = "r:0.75 C3:0.75 C3:0.5 C3:1 | F2:1 G2:1 C2:3.4"
    for t, d, fs in parse_seq(bass, bpm, 0.04):
        m.add(s.v_bass(fs[0], d * 0.9, cutoff=350, release=0.15), t, 0.6)
    # Drums: hits on the stabs, a short snare roll into the last chord.
    for b in (0.75, 2.0, 3.0, 5.0):
        m.add(s.d_kick(f0=140, f1=45, decay=0.3), 0.04 + b * beat, 0.5, verb=0.05)
    for b in (1.5, 2.0):
        m.add(s.d_snare(), 0.04 + b * beat, 0.45, verb=0.2)
    for k in range(8):
        b = 4.0 + k * 0.125
        m.add(s.d_snare(decay=0.1, noise_decay=0.08), 0.04 + b * beat, 0.18 + 0.05 * k, verb=0.2)
    m.add(s.d_crash(decay=1.6, length=3.0), 0.04 + 5 * beat, 0.7, verb=0.3)
    m.add(s.d_tom(55.0, decay=0.7, length=2.0), 0.04 + 5 * beat, 0.6, verb=0.2)
    # Sparkle over the last chord.
    for k, nm in enumerate(["G5", "C6", "E6", "G6", "C7", "E7"]):
        f = float(s.mtof(s.midi(nm)))
        m.add(s.v_bell(f, 0.1, decay=0.6), 0.04 + 5 * beat + 0.07 * k, 0.22, verb=0.5)
    x = m.render(room)
    # Let the held chord die away before the end.
    t = np.arange(m.n) / SR
    t_end = 4.97
    x *= np.clip((t_end - t) / 1.6, 0, 1) ** 1.5
    return x


def meep():
    m = Mono(0.73)
    n = m.n
    t = np.arange(n) / SR
    # "Mee": a held high note, then a long sad slide down ("eep").
    f_hi, f_lo = 932.0, 233.0
    glide = np.clip((t - 0.09) / 0.55, 0, 1)
    f = f_hi * (f_lo / f_hi) ** (glide ** 1.3)
    f *= 2 ** ((12 + 30 * glide) * np.sin(2 * np.pi * 6.5 * t) / 1200.0)
    x = s.additive(f, n, SR, "pulse", pw=0.32, cutoff=2000 - 1000 * glide, q=1.3, poles=4)
    x = s.fft_filter(x, SR, s.peak_resp(1100, 1.2, 5))
    env = s.adsr(n, SR, 0.006, 0.1, 0.85, 0.06, 0.62)
    env *= np.where((t > 0.075) & (t < 0.1), 0.3, 1.0)  # the break between "mee" and "eep"
    w = np.hanning(221)
    env = np.convolve(env, w / w.sum(), mode="same")
    m.add(x * env, 0, 0.8)
    room = s.make_ir(length=0.6, rt_low=0.35, rt_high=0.2, seed=15)
    m.send[:] = 0.2 * x * env
    return m.render(room)


def opponent_line():
    m = Mono(1.0)
    n = m.n
    t = np.arange(n) / SR
    room = s.make_ir(length=0.8, rt_low=0.5, rt_high=0.25, seed=16)
    # The push from below: a heavy thump and a low rumble that swells.
    m.add(s.d_kick(f0=110, f1=38, decay=0.4, punch=2.5, length=0.9), 0, 0.6)
    rng = s.rng_for("rumble")
    rum = s.fft_filter(rng.standard_normal(n), SR, s.lp_resp(160, 3))
    rum += 0.5 * s.additive(55.0 * (1 + 0.02 * np.sin(2 * np.pi * 7 * t)), n, SR, "saw", cutoff=260)
    rum_env = np.clip(t / 0.05, 0, 1) * np.exp(-t / 0.45)
    m.add(s.drive(rum * rum_env, 2.0), 0, 0.4)
    # Alarm: three two-tone beeps.
    for k in range(3):
        t0 = 0.02 + k * 0.25
        for j, f in enumerate((784.0, 587.0)):
            d = 0.1
            nn = int((d + 0.06) * SR)
            beep = s.additive(f, nn, SR, "square", cutoff=2400, poles=3)
            beep *= s.adsr(nn, SR, 0.004, 0.05, 0.8, 0.01, d)
            m.add(beep, t0 + j * 0.115, 0.45 * (1 - 0.15 * k), verb=0.4)
    return m.render(room)


def game_found():
    bpm = 132.0
    beat = 60 / bpm
    m = Mono(6.64)
    room = s.make_ir(length=2.2, rt_low=1.6, rt_high=0.6, seed=17)
    t0 = 0.03
    mel = ("A5:0.5 D6:0.5 F#6:0.5 A6:0.5 G6:0.5 F#6:0.5 E6:0.5 D6:0.5 | "
           "B5:0.5 D6:0.5 G6:1 A5:0.5 C#6:0.5 E6:1 | F#6:1 A6:1 D7:2")
    for t, d, fs in parse_seq(mel, bpm, t0):
        for f in fs:
            m.add(s.v_bell(f, d, decay=0.5, ratio=3.0), t, 0.32, verb=0.4)
            m.add(s.v_lead(f, d * 0.85, shape="pulse", pw=0.4, cutoff=3000, vib=10, release=0.1), t, 0.16, verb=0.35)
    # Chords and an arpeggio.
    chords = [("D4", "F#4", "A4"), ("G4", "B4", "D5"), ("A4", "C#5", "E5"), ("D4", "F#4", "A4", "D5")]
    spans = [(0, 4), (4, 2), (6, 2), (8, 4)]
    for ch, (b0, bl) in zip(chords, spans):
        for nm in ch:
            f = float(s.mtof(s.midi(nm)))
            m.add(s.v_epiano(f, bl * beat * 0.95, release=0.5 if b0 == 8 else 0.25), t0 + b0 * beat, 0.16, verb=0.3)
        steps = int(bl * 4) if b0 < 8 else 8
        for k in range(steps):
            nm = ch[k % len(ch)]
            f = float(s.mtof(s.midi(nm) + 12 * (1 + (k // len(ch)) % 2)))
            m.add(s.v_pluck(f, 0.1, bright=0.7, decay=0.15), t0 + (b0 + k * 0.25) * beat, 0.16, verb=0.35)
    bass = "D3:1 D3:0.5 A2:0.5 D3:1 A2:1 | G2:1 G2:1 A2:1 A2:1 | D2:4"
    for t, d, fs in parse_seq(bass, bpm, t0):
        m.add(s.v_bass(fs[0], d * 0.85, cutoff=380, release=0.12 if d < 2 else 0.5), t, 0.5)
    for b in range(8):
        m.add(s.d_kick(decay=0.25), t0 + b * beat, 0.55)
        if b % 2 == 1:
            m.add(s.d_clap(), t0 + b * beat, 0.45, verb=0.3)
        m.add(s.d_hat(decay=0.03), t0 + (b + 0.5) * beat, 0.25)
    m.add(s.d_kick(decay=0.35), t0 + 8 * beat, 0.7)
    m.add(s.d_crash(decay=1.5, length=3.0), t0 + 8 * beat, 0.45, verb=0.3)
    # A final sparkle.
    for k, nm in enumerate(["D6", "F#6", "A6", "D7", "F#7"]):
        f = float(s.mtof(s.midi(nm)))
        m.add(s.v_bell(f, 0.1, decay=0.7), t0 + 8 * beat + 0.4 + 0.06 * k, 0.12, verb=0.6)
    x = m.render(room)
    t = np.arange(m.n) / SR
    x *= np.clip((6.64 - t) / 1.2, 0, 1) ** 1.5
    return x


# ------------------------------------------------------------------- output

def resample(x, rate, work, name):
    """Resample with sox's high-quality rate converter; returns float samples."""
    if rate == SR:
        return x
    x = 0.5 * x / np.max(np.abs(x))
    src = os.path.join(work, name + "-44k.wav")
    s.write_float_wav(src, x, SR)
    raw = subprocess.run(["sox", "-R", src, "-t", "f32", "-r", str(rate), "-c", "1", "-",
                          "rate", "-v"], check=True, stdout=subprocess.PIPE).stdout
    return np.frombuffer(raw, dtype="<f4").astype(np.float64)


# Seconds over which each sound is faded out at its very end.
TAIL_FADE = {"Linekill": 0.35, "4er": 0.3, "Plock": 0.05, "Meep": 0.04, "OpponentLine": 0.15,
             "Levelup": 0.05, "GameFound": 0.05}


def finish(x, rate, bits, seconds, tail):
    n = int(round(seconds * rate))
    y = np.zeros(n)
    m = min(n, len(x))
    y[:m] = x[:m]
    y -= np.mean(y)
    peak = np.max(np.abs(y))
    target = 0.93 if bits == 8 else 0.89
    y *= target / peak
    t = np.arange(n) / rate
    y *= np.clip((seconds - t) / tail, 0, 1) ** 2
    y = s.fade_edges(y, rate, fin=0.0015, fout=0.005)
    return y


def main():
    root = sys.argv[1]
    work = sys.argv[2]
    out = os.path.join(root, "resources", "sounds")
    os.makedirs(out, exist_ok=True)
    os.makedirs(work, exist_ok=True)
    makers = {
        "Plock": plock,
        "Linekill": linekill,
        "4er": four_rows,
        "Levelup": levelup,
        "Meep": meep,
        "OpponentLine": opponent_line,
        "GameFound": game_found,
    }
    for name, fn in makers.items():
        rate, bits, seconds = FORMATS[name]
        x = fn()
        x = resample(x, rate, work, name)
        y = finish(x, rate, bits, seconds, TAIL_FADE[name])
        s.write_wav(os.path.join(out, name + ".wav"), y, rate, bits, dither_seed=s.seed_of(name))
        print("  %s.wav  %d Hz  %d-bit  %.3f s" % (name, rate, bits, len(y) / rate))


if __name__ == "__main__":
    main()

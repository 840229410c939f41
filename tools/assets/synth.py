"""A small synthesizer for Brimfall's sounds and music (numpy only).

Oscillators are additive: every harmonic is summed explicitly, so they are
band-limited at any pitch and a resonant low-pass "filter" is simply a gain
per harmonic (which may change over time).  Drums are shaped noise and
pitched sines.  Everything is deterministic: noise comes from generators
seeded by the note's own parameters.
"""
import functools
import math
import re
import wave

import numpy as np

SR = 44100

# ------------------------------------------------------------------ pitches

_NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C4' -> 60, 'F#5' -> 78, 'Bb3' -> 58.  Integers pass through."""
    if isinstance(name, (int, np.integer)):
        return int(name)
    m = _NOTE_RE.match(name)
    if not m:
        raise ValueError("bad note name %r" % name)
    pc = _PC[m.group(1).upper()]
    if m.group(2) == "#":
        pc += 1
    elif m.group(2) == "b":
        pc -= 1
    return 12 * (int(m.group(3)) + 1) + pc


def mtof(m):
    return 440.0 * 2.0 ** ((np.asarray(m, dtype=np.float64) - 69.0) / 12.0)


def seed_of(*parts):
    """A stable seed from any mix of numbers and strings."""
    h = 2166136261
    for p in parts:
        for ch in repr(p).encode():
            h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


def rng_for(*parts):
    return np.random.default_rng(seed_of(*parts))


# ---------------------------------------------------------------- envelopes

def adsr(n, sr, a, d, s, r, gate):
    """Attack (linear), decay (exponential towards s), sustain, release.

    gate is the held time in seconds; the release starts there from
    whatever level the envelope had reached.
    """
    t = np.arange(n) / sr
    env = np.empty(n)
    a = max(a, 1e-4)
    att = t < a
    env[att] = t[att] / a
    td = t[~att] - a
    env[~att] = s + (1.0 - s) * np.exp(-td / max(d, 1e-4))
    if gate < n / sr:
        g = int(gate * sr)
        if g < n:
            lvl = env[g] if g > 0 else 0.0
            tr = t[g:] - t[g]
            env[g:] = lvl * np.exp(-tr / max(r, 1e-4))
    return env


def perc(n, sr, a, decay, curve=1.0):
    """Quick linear attack and an exponential decay (time constant decay)."""
    t = np.arange(n) / sr
    env = np.exp(-np.maximum(t - a, 0) / decay) ** curve
    if a > 0:
        env = np.where(t < a, t / a, env)
    return env


def fade_edges(x, sr, fin=0.002, fout=0.01):
    x = np.array(x, dtype=np.float64, copy=True)
    ni, no = int(fin * sr), int(fout * sr)
    if ni > 0:
        x[..., :ni] *= np.linspace(0, 1, ni) ** 2
    if no > 0:
        x[..., -no:] *= np.linspace(1, 0, no) ** 2
    return x


# -------------------------------------------------------------- oscillators

def _harm_amp(shape, k, pw):
    if shape == "sine":
        return 1.0 if k == 1 else 0.0
    if shape == "saw":
        return (2 / math.pi) / k
    if shape == "square":
        return (4 / math.pi) / k if k % 2 else 0.0
    if shape == "tri":
        if k % 2 == 0:
            return 0.0
        return (8 / math.pi ** 2) * (1 if (k // 2) % 2 == 0 else -1) / (k * k)
    if shape == "pulse":
        return (4 / math.pi) * math.sin(math.pi * k * pw) / k
    raise ValueError(shape)


def additive(freq, n, sr=SR, shape="saw", cutoff=None, q=0.707, poles=2,
             phase=0.0, pw=0.5, kmax=400):
    """Band-limited oscillator with an optional resonant low-pass.

    freq and cutoff may be scalars or arrays of length n.
    """
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    ph = 2 * np.pi * np.cumsum(f) / sr + phase
    fmin = float(f.min())
    fmax = float(f.max())
    nyq = 0.5 * sr
    kmax = int(min(kmax, (0.47 * sr) / max(fmin, 1.0)))
    if cutoff is not None:
        c = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), (n,))
        cmax = float(c.max())
        # Beyond this ratio the filter leaves less than 1/1000.
        limit = 1000.0 ** (1.0 / poles) * max(1.0, q)
        kmax = min(kmax, int(limit * cmax / max(fmin, 1.0)) + 1)
    s_prev = np.zeros(n)
    s_cur = np.sin(ph)
    c2 = 2 * np.cos(ph)
    out = np.zeros(n)
    for k in range(1, max(kmax, 1) + 1):
        if k > 1:
            s_prev, s_cur = s_cur, c2 * s_cur - s_prev
        amp = _harm_amp(shape, k, pw)
        if amp == 0.0:
            continue
        g = amp
        kf = k * f
        if k * fmax > 0.42 * sr:
            g = g * np.clip((0.47 * sr - kf) / (0.05 * sr), 0.0, 1.0)
        if cutoff is not None:
            x = kf / c
            resp = 1.0 / np.sqrt((1 - x * x) ** 2 + (x / q) ** 2)
            if poles != 2:
                resp = resp ** (poles / 2.0)
            g = g * resp
        out += g * s_cur
    return out


def fm(freq, n, sr=SR, ratio=1.0, index=1.0, phase=0.0):
    """Two-operator FM: a sine carrier at freq modulated at ratio*freq."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    ph = 2 * np.pi * np.cumsum(f) / sr + phase
    return np.sin(ph + np.asarray(index) * np.sin(ratio * ph))


def vibrato(freq, n, sr, rate=5.5, depth_cents=18, delay=0.18):
    t = np.arange(n) / sr
    ramp = np.clip((t - delay) / 0.25, 0, 1)
    return freq * 2 ** (depth_cents * ramp * np.sin(2 * np.pi * rate * t) / 1200.0)


# ------------------------------------------------------------------- filters

def fft_filter(x, sr, gain_fn):
    """Static filter: scale each frequency bin by gain_fn(frequencies)."""
    x = np.asarray(x, dtype=np.float64)
    n = x.shape[-1]
    m = 1 << int(math.ceil(math.log2(max(n, 2))))
    X = np.fft.rfft(x, m)
    fr = np.fft.rfftfreq(m, 1.0 / sr)
    X *= gain_fn(fr)
    return np.fft.irfft(X, m)[..., :n]


def lp_resp(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order))


def hp_resp(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (fc / np.maximum(f, 1e-3)) ** (2 * order))


def bp_resp(lo, hi, order=2):
    l, h = hp_resp(lo, order), lp_resp(hi, order)
    return lambda f: l(f) * h(f)


def peak_resp(fc, q, gain_db):
    """A bell-shaped boost or cut around fc."""
    g = 10 ** (gain_db / 20.0) - 1.0

    def fn(f):
        x = np.log2(np.maximum(f, 1.0) / fc) * q
        return 1.0 + g * np.exp(-x * x)
    return fn


def shelf_resp(fc, gain_db, high=True):
    g = 10 ** (gain_db / 20.0)

    def fn(f):
        s = 1.0 / (1.0 + (fc / np.maximum(f, 1e-3)) ** 2) if high else 1.0 / (1.0 + (f / fc) ** 2)
        return 1.0 + (g - 1.0) * s
    return fn


def stft_sweep(x, sr, gain_at, hop=256):
    """Time-varying filter: gain_at(t_seconds, freqs) per overlapping frame."""
    x = np.asarray(x, dtype=np.float64)
    n = len(x)
    win = 4 * hop
    w = np.hanning(win + 1)[:-1]
    pad = np.concatenate([np.zeros(win), x, np.zeros(win)])
    out = np.zeros_like(pad)
    fr = np.fft.rfftfreq(win, 1.0 / sr)
    for start in range(0, len(pad) - win, hop):
        seg = pad[start:start + win] * w
        t = (start + win // 2 - win) / sr
        S = np.fft.rfft(seg) * gain_at(t, fr)
        out[start:start + win] += np.fft.irfft(S, win) * w
    # Hann squared at 75 % overlap sums to 1.5.
    return out[win:win + n] / 1.5


# --------------------------------------------------------------- saturation

def drive(x, amount):
    """Soft saturation that keeps small signals at unity gain."""
    if amount <= 0:
        return x
    return np.tanh(x * amount) / amount


# ---------------------------------------------------------- pitched voices

def voice(fn):
    """Cache a voice and fade the last few ms of its buffer to zero, so a
    tail that is cut off never clicks."""
    @functools.lru_cache(maxsize=4096)
    @functools.wraps(fn)
    def wrapped(*args, **kwargs):
        x = np.array(fn(*args, **kwargs), dtype=np.float64)
        k = min(441, x.shape[-1] // 4)
        if k > 0:
            x[..., -k:] *= np.linspace(1.0, 0.0, k) ** 2
        x.setflags(write=False)
        return x
    return wrapped


@voice
def v_pluck(freq, dur, sr=SR, bright=1.0, decay=0.35, shape="saw"):
    n = int((dur + decay * 3) * sr)
    t = np.arange(n) / sr
    cut = 350 + 5200 * bright * np.exp(-t / (0.09 + 0.05 * bright)) + freq * 1.5
    x = additive(freq, n, sr, shape, cutoff=cut, q=1.2, poles=2)
    x += 0.35 * additive(freq * 2.0, n, sr, "sine")
    env = perc(n, sr, 0.002, decay)
    env *= np.clip((dur + 0.06 - t) / 0.06, 0, 1) * 0.65 + 0.35  # shorter notes damp a bit
    return x * env * 0.5


@voice
def v_lead(freq, dur, sr=SR, shape="pulse", pw=0.30, cutoff=3200.0, vib=16.0,
           attack=0.008, release=0.12, glide_from=0.0, bright_env=1.5):
    n = int((dur + release * 5) * sr)
    t = np.arange(n) / sr
    f = np.full(n, float(freq))
    if glide_from > 0:
        gl = 0.06
        f = freq * (glide_from / freq) ** np.clip(1 - t / gl, 0, 1)
    f = vibrato(f, n, sr, rate=5.6, depth_cents=vib, delay=min(0.22, dur * 0.5))
    cut = cutoff * (1 + bright_env * np.exp(-t / 0.12))
    x = additive(f, n, sr, shape, cutoff=cut, q=0.9, pw=pw)
    env = adsr(n, sr, attack, 0.25, 0.75, release, dur)
    return x * env * 0.5


@voice
def v_epiano(freq, dur, sr=SR, release=0.35):
    n = int((dur + release * 5) * sr)
    t = np.arange(n) / sr
    idx = 0.35 + 2.2 * np.exp(-t / 0.25)
    body = fm(freq, n, sr, ratio=1.0, index=idx)
    tine = 0.22 * fm(freq, n, sr, ratio=14.0, index=0.6 * np.exp(-t / 0.02)) * np.exp(-t / 0.05)
    env = adsr(n, sr, 0.003, 0.9, 0.35, release, dur)
    # Tremolo-free, slightly detuned second body for warmth.
    body2 = fm(freq * 1.0025, n, sr, ratio=1.0, index=idx * 0.8, phase=1.1)
    return (0.5 * body + 0.35 * body2 + tine) * env * 0.55


@voice
def v_bell(freq, dur, sr=SR, decay=0.9, ratio=3.5):
    n = int((dur + decay * 4) * sr)
    t = np.arange(n) / sr
    x = fm(freq, n, sr, ratio=ratio, index=2.2 * np.exp(-t / (decay * 0.5)) + 0.2)
    x += 0.4 * np.sin(2 * np.pi * freq * 2.0 * t) * np.exp(-t / (decay * 0.4))
    env = perc(n, sr, 0.002, decay)
    return x * env * 0.4


@voice
def v_pad(freq, dur, sr=SR, voices=7, detune=22.0, cutoff=1800.0, attack=0.35,
          release=0.8, shape="saw"):
    n = int((dur + release * 4) * sr)
    rng = rng_for("pad", round(freq, 3), n, voices, detune)
    x = np.zeros(n)
    spread = np.linspace(-1, 1, voices)
    for s in spread:
        fv = freq * 2 ** (s * detune / 1200.0)
        x += additive(fv, n, sr, shape, cutoff=cutoff, q=0.8, poles=4,
                      phase=rng.uniform(0, 2 * np.pi))
    x /= math.sqrt(voices)
    env = adsr(n, sr, attack, 0.6, 0.85, release, dur)
    return x * env * 0.45


@voice
def v_pad_stereo(freq, dur, sr=SR, voices=6, detune=20.0, cutoff=1800.0,
                 attack=0.35, release=0.8, shape="saw"):
    """Supersaw pad with its voices spread over both channels."""
    n = int((dur + release * 4) * sr)
    rng = rng_for("pads", round(freq, 3), n, voices, detune)
    out = np.zeros((2, n))
    spread = np.linspace(-1, 1, voices)
    for i, s in enumerate(spread):
        fv = freq * 2 ** (s * detune / 1200.0)
        x = additive(fv, n, sr, shape, cutoff=cutoff, q=0.8, poles=4,
                     phase=rng.uniform(0, 2 * np.pi))
        pan = 0.5 + 0.4 * (s if i % 2 == 0 else -s)
        out[0] += x * math.cos(pan * math.pi / 2)
        out[1] += x * math.sin(pan * math.pi / 2)
    out /= math.sqrt(voices / 2)
    env = adsr(n, sr, attack, 0.6, 0.85, release, dur)
    return out * env * 0.4


@voice
def v_bass(freq, dur, sr=SR, cutoff=420.0, env_amt=3.0, decay=0.12, sub=0.6,
           release=0.05, shape="saw", drive_amt=1.5):
    n = int((dur + release * 6) * sr)
    t = np.arange(n) / sr
    cut = cutoff * (1 + env_amt * np.exp(-t / decay))
    x = additive(freq, n, sr, shape, cutoff=cut, q=1.1, poles=2)
    x += sub * np.sin(2 * np.pi * freq * t)
    x = drive(x, drive_amt)
    env = adsr(n, sr, 0.003, 0.3, 0.8, release, dur)
    return x * env * 0.55


@voice
def v_sub(freq, dur, sr=SR, release=0.06, grit=0.12):
    n = int((dur + release * 6) * sr)
    t = np.arange(n) / sr
    x = np.sin(2 * np.pi * freq * t) + grit * additive(freq, n, sr, "saw", cutoff=freq * 4)
    x = drive(x, 1.3)
    env = adsr(n, sr, 0.004, 0.4, 0.9, release, dur)
    return x * env * 0.6


@voice
def v_brass(freq, dur, sr=SR, cutoff=1400.0, attack=0.03, release=0.18, vib=10.0):
    n = int((dur + release * 5) * sr)
    t = np.arange(n) / sr
    f = vibrato(np.full(n, float(freq)), n, sr, rate=5.0, depth_cents=vib, delay=0.2)
    swell = 1 - np.exp(-t / 0.06)
    cut = cutoff * (0.35 + 0.9 * swell) + freq
    x = additive(f, n, sr, "saw", cutoff=cut, q=0.8, poles=2)
    x += 0.6 * additive(f * 1.004, n, sr, "saw", cutoff=cut, q=0.8, poles=2, phase=0.7)
    env = adsr(n, sr, attack, 0.3, 0.8, release, dur)
    return x * env * 0.38


@voice
def v_chug(root, dur, sr=SR, cutoff=1600.0, gain=3.0, release=0.04):
    """A distorted power chord (root, fifth, octave) made of detuned saws."""
    n = int((dur + release * 6) * sr)
    t = np.arange(n) / sr
    x = np.zeros(n)
    for mult, det, ph in ((1.0, 1.0, 0.0), (1.4983, 1.002, 1.3), (2.0, 0.998, 2.1), (1.0, 1.004, 0.5)):
        x += additive(root * mult * det, n, sr, "saw", cutoff=cutoff * 2.2, q=0.7, phase=ph)
    x = np.tanh(x * gain)
    x = fft_filter(x, sr, lambda f: lp_resp(cutoff, 2)(f) * hp_resp(90, 1)(f) * peak_resp(800, 1.5, -4)(f))
    env = adsr(n, sr, 0.002, 0.08, 0.7, release, dur)
    return x * env * 0.35


@voice
def v_chip(freq, dur, sr=SR, pw=0.25, decay=0.12):
    n = int((dur + 0.05) * sr)
    x = additive(freq, n, sr, "pulse", pw=pw, cutoff=7000.0)
    env = perc(n, sr, 0.001, decay) * 0.7 + 0.3
    env *= np.clip((dur - np.arange(n) / sr) / 0.01 + 1, 0, 1)
    return x * env * 0.3


# ------------------------------------------------------------------- drums

@voice
def d_kick(sr=SR, f0=150.0, f1=46.0, pitch_decay=0.045, decay=0.32, click=0.5, punch=1.6, length=0.6):
    n = int(length * sr)
    t = np.arange(n) / sr
    f = f1 + (f0 - f1) * np.exp(-t / pitch_decay)
    x = np.sin(2 * np.pi * np.cumsum(f) / sr)
    x = np.tanh(x * punch) / np.tanh(punch)
    x *= perc(n, sr, 0.001, decay)
    rng = rng_for("kick", f0, f1, decay)
    c = fft_filter(rng.standard_normal(n), sr, bp_resp(1500, 6000)) * np.exp(-t / 0.004)
    return (x + click * 0.4 * c) * 0.9


@voice
def d_snare(sr=SR, tone=185.0, decay=0.16, noise_decay=0.17, bright=6500.0, body=0.6, length=0.5):
    n = int(length * sr)
    t = np.arange(n) / sr
    f = tone * (1 + 0.5 * np.exp(-t / 0.01))
    b = np.sin(2 * np.pi * np.cumsum(f) / sr) + 0.5 * np.sin(2 * np.pi * np.cumsum(f * 1.6) / sr)
    b *= perc(n, sr, 0.001, decay * 0.5)
    rng = rng_for("snare", tone, noise_decay, bright)
    nz = fft_filter(rng.standard_normal(n), sr, bp_resp(900, bright))
    nz *= perc(n, sr, 0.001, noise_decay)
    return (body * b + 0.9 * nz) * 0.6


@voice
def d_clap(sr=SR, decay=0.14, length=0.45):
    n = int(length * sr)
    t = np.arange(n) / sr
    rng = rng_for("clap", decay)
    nz = fft_filter(rng.standard_normal(n), sr, bp_resp(1000, 5000, 2))
    env = np.zeros(n)
    for k, off in enumerate((0.0, 0.011, 0.022)):
        env += np.where(t >= off, np.exp(-(t - off) / 0.006), 0) * (0.8 if k < 2 else 1.0)
    env += np.where(t >= 0.033, np.exp(-(t - 0.033) / decay), 0)
    return nz * env * 0.5


@voice
def d_hat(sr=SR, decay=0.035, open_=False, tone=8000.0, length=None):
    if length is None:
        length = 0.5 if open_ else 0.15
    n = int(length * sr)
    rng = rng_for("hat", decay, open_, tone)
    # Metallic: a few square-ish partials plus noise, high-passed.
    t = np.arange(n) / sr
    metal = np.zeros(n)
    for r in (1.0, 1.342, 1.732, 2.15, 2.58, 3.03):
        metal += np.sign(np.sin(2 * np.pi * 310 * r * t + r))
    x = 0.4 * metal / 6 + rng.standard_normal(n)
    x = fft_filter(x, sr, lambda f: hp_resp(tone * 0.8, 3)(f) * lp_resp(16000, 1)(f))
    env = perc(n, sr, 0.0005, decay)
    return x * env * 0.35


@voice
def d_shaker(sr=SR, decay=0.03, length=0.12):
    n = int(length * sr)
    rng = rng_for("shaker", decay)
    x = fft_filter(rng.standard_normal(n), sr, bp_resp(5000, 12000, 2))
    env = perc(n, sr, 0.008, decay)
    return x * env * 0.3


@voice
def d_crash(sr=SR, decay=1.4, length=3.0, tone=4500.0):
    n = int(length * sr)
    rng = rng_for("crash", decay, tone)
    t = np.arange(n) / sr
    x = rng.standard_normal(n)
    metal = np.zeros(n)
    for r in (1.0, 1.47, 1.93, 2.41, 3.17, 3.9, 4.7):
        metal += np.sin(2 * np.pi * 420 * r * t + 2 * np.sin(2 * np.pi * 420 * r * 1.41 * t))
    x = x + 0.15 * metal
    x = fft_filter(x, sr, lambda f: hp_resp(tone * 0.6, 2)(f) * peak_resp(7000, 1.0, 3)(f))
    env = perc(n, sr, 0.001, decay) * (0.6 + 0.4 * np.exp(-t / 0.08))
    return x * env * 0.22


@voice
def d_tom(freq, sr=SR, decay=0.25, length=0.6):
    n = int(length * sr)
    t = np.arange(n) / sr
    f = freq * (1 + 0.6 * np.exp(-t / 0.03))
    x = np.sin(2 * np.pi * np.cumsum(f) / sr)
    rng = rng_for("tom", freq)
    nz = fft_filter(rng.standard_normal(n), sr, bp_resp(300, 3000)) * np.exp(-t / 0.03)
    return (x * perc(n, sr, 0.001, decay) + 0.2 * nz) * 0.7


def riser(dur, sr=SR, f_lo=300.0, f_hi=9000.0, seed=1):
    """Noise whose band climbs over dur seconds and swells in level."""
    n = int(dur * sr)
    rng = rng_for("riser", dur, seed)
    x = rng.standard_normal(n)

    def gain(t, fr):
        p = np.clip(t / dur, 0, 1)
        fc = f_lo * (f_hi / f_lo) ** (p ** 1.5)
        x_ = np.log2(np.maximum(fr, 1) / fc) * 1.6
        return np.exp(-x_ * x_)
    y = stft_sweep(x, sr, gain)
    t = np.arange(n) / sr
    y *= (t / dur) ** 2
    return y * 0.25


def downsweep(dur, sr=SR, f_hi=8000.0, f_lo=200.0, seed=2):
    n = int(dur * sr)
    rng = rng_for("downsweep", dur, seed)
    x = rng.standard_normal(n)

    def gain(t, fr):
        p = np.clip(t / dur, 0, 1)
        fc = f_hi * (f_lo / f_hi) ** (p ** 0.7)
        x_ = np.log2(np.maximum(fr, 1) / fc) * 1.3
        return np.exp(-x_ * x_)
    y = stft_sweep(x, sr, gain)
    y *= perc(n, sr, 0.01, dur * 0.35)
    return y * 0.3


# ------------------------------------------------------------------- reverb

def make_ir(sr=SR, length=2.4, rt_low=1.8, rt_high=0.7, predelay=0.018, seed=7, width=1.0):
    """A stereo room: early reflections and a dense tail that darkens."""
    n = int(length * sr)
    rng = np.random.default_rng(seed)
    t = np.arange(n) / sr
    ir = np.zeros((2, n))
    bands = [(0, 500, rt_low), (500, 2500, 0.5 * (rt_low + rt_high)), (2500, sr / 2, rt_high)]
    for ch in range(2):
        nz = rng.standard_normal(n)
        tail = np.zeros(n)
        for lo, hi, rt in bands:
            b = fft_filter(nz, sr, lambda f, lo=lo, hi=hi: ((f >= lo) & (f < hi)).astype(float))
            tail += b * np.exp(-6.9078 * t / rt)
        onset = np.clip((t - predelay) / 0.03, 0, 1)
        ir[ch] = tail * onset
        for k in range(10):
            d = predelay * 0.5 + rng.uniform(0.003, 0.045)
            i = int(d * sr)
            ir[ch, i] += rng.uniform(0.15, 0.45) * (1 if rng.random() < 0.5 else -1)
    mid = 0.5 * (ir[0] + ir[1])
    side = 0.5 * (ir[0] - ir[1]) * width
    ir = np.stack([mid + side, mid - side])
    ir /= np.sqrt(np.sum(ir ** 2) / 2)
    return ir


def convolve(x, ir):
    """Convolve a (2, n) signal with a (2, m) response; output length n."""
    n = x.shape[-1]
    m = ir.shape[-1]
    size = 1 << int(math.ceil(math.log2(n + m)))
    out = np.zeros_like(x)
    for ch in range(2):
        X = np.fft.rfft(x[ch], size)
        H = np.fft.rfft(ir[ch], size)
        out[ch] = np.fft.irfft(X * H, size)[:n]
    return out


# ---------------------------------------------------------------- dynamics

def compress(x, sr, threshold_db=-18.0, ratio=2.5, attack=0.005, release=0.15, block=128):
    """Block-wise RMS compressor on a (2, n) or (n,) signal."""
    mono = x if x.ndim == 1 else np.max(np.abs(x), axis=0)
    n = mono.shape[-1]
    nb = (n + block - 1) // block
    padded = np.zeros(nb * block)
    padded[:n] = mono ** 2 if x.ndim == 1 else mono ** 2
    rms = np.sqrt(padded.reshape(nb, block).mean(axis=1) + 1e-12)
    lvl = 20 * np.log10(rms)
    over = np.maximum(lvl - threshold_db, 0)
    target = -over * (1 - 1 / ratio)
    ga = math.exp(-block / (attack * sr))
    gr = math.exp(-block / (release * sr))
    g = np.empty(nb)
    cur = 0.0
    for i in range(nb):
        tg = target[i]
        coef = ga if tg < cur else gr
        cur = tg + (cur - tg) * coef
        g[i] = cur
    gain = 10 ** (np.repeat(g, block)[:n] / 20)
    return x * gain


def limit(x, sr, ceiling=0.89, release=0.08, block=64, look=4):
    """Look-ahead peak limiter; the output never exceeds the ceiling."""
    peak = np.max(np.abs(x), axis=0) if x.ndim == 2 else np.abs(x)
    n = peak.shape[-1]
    nb = (n + block - 1) // block
    p = np.zeros(nb * block)
    p[:n] = peak
    bp = p.reshape(nb, block).max(axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(bp, 1e-9))
    # Look ahead and behind a few blocks so the gain is already down.
    padn = np.concatenate([np.ones(look), need, np.ones(look)])
    win = np.min(np.stack([padn[i:i + nb] for i in range(2 * look + 1)]), axis=0)
    rel = math.exp(-block / (release * sr))
    g = np.empty(nb)
    cur = 1.0
    for i in range(nb):
        if win[i] < cur:
            cur = win[i]
        else:
            cur = win[i] + (cur - win[i]) * rel
        g[i] = cur
    # Interpolate block gains to samples.
    centres = np.arange(nb) * block + block / 2
    gs = np.interp(np.arange(n), centres, g)
    y = x * gs
    return np.clip(y, -ceiling, ceiling)


# --------------------------------------------------------------------- files

def write_wav(path, x, sr, bits=16, dither_seed=0):
    """Write mono or (2, n) audio in [-1, 1] as PCM (8-bit is unsigned)."""
    x = np.asarray(x, dtype=np.float64)
    if x.ndim == 1:
        x = x[None, :]
    ch, n = x.shape
    rng = np.random.default_rng(dither_seed)
    scale = 32767.0 if bits == 16 else 127.0
    # Triangular dither, faded out where the signal is below about one
    # step, so that silence stays digital silence.
    tpdf = rng.random(x.shape) - rng.random(x.shape)
    k = 512
    env = np.abs(x) * scale
    env = np.maximum.reduce([np.roll(env, j, axis=-1) for j in range(-k, k + 1, 64)])
    tpdf *= np.clip(env - 0.5, 0.0, 1.0)
    if bits == 16:
        q = np.clip(np.rint(x * scale + tpdf), -32768, 32767).astype("<i2")
        data = q.T.tobytes()
        width = 2
    elif bits == 8:
        q = np.clip(np.rint(x * scale + tpdf) + 128, 0, 255).astype(np.uint8)
        data = q.T.tobytes()
        width = 1
    else:
        raise ValueError(bits)
    with wave.open(path, "wb") as w:
        w.setnchannels(ch)
        w.setsampwidth(width)
        w.setframerate(sr)
        w.writeframes(data)


def write_float_wav(path, x, sr):
    """32-bit float WAV for intermediate files (sox reads it)."""
    x = np.asarray(x, dtype=np.float64)
    if x.ndim == 1:
        x = x[None, :]
    ch, n = x.shape
    data = x.T.astype("<f4").tobytes()
    import struct
    with open(path, "wb") as f:
        f.write(b"RIFF")
        f.write(struct.pack("<I", 4 + 26 + 12 + 8 + len(data)))
        f.write(b"WAVE")
        f.write(b"fmt ")
        f.write(struct.pack("<IHHIIHHH", 18, 3, ch, sr, sr * ch * 4, ch * 4, 32, 0))
        f.write(b"fact")
        f.write(struct.pack("<II", 4, n))
        f.write(b"data")
        f.write(struct.pack("<I", len(data)))
        f.write(data)

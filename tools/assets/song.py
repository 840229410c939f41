"""A small sequencer and mixer for Brimfall's music.

A Song is a grid of beats at a fixed tempo.  Notes and drum hits are placed
on named buses; each bus has its own level, pan, EQ, side-chain ducking and
sends to a shared delay and reverb.  render() mixes everything down to a
stereo float array, ready to be written and encoded.
"""
import math
import os

import numpy as np

import synth as s
from synth import SR

# ------------------------------------------------------------------- notation


def _dur(text):
    if "/" in text:
        a, b = text.split("/")
        return float(a) / float(b)
    return float(text)


def seq(text, bar=4.0):
    """Parse a line like 'G5:1 A5:0.5 r:0.5 | C5+E5:2 ...'.

    Each token is pitch(es):beats[:velocity]; 'r' is a rest; '|' checks
    that a bar has exactly `bar` beats.  Returns [(beat, beats, [midi], vel)].
    """
    out = []
    t = 0.0
    last_bar = 0.0
    for tok in text.split():
        if tok == "|":
            if abs((t - last_bar) - bar) > 1e-6:
                raise ValueError("bar of %.3f beats before '|' near beat %.2f in %r"
                                 % (t - last_bar, t, text[:40]))
            last_bar = t
            continue
        parts = tok.split(":")
        d = _dur(parts[1])
        vel = float(parts[2]) if len(parts) > 2 else 1.0
        if parts[0] != "r":
            out.append((t, d, [s.midi(p) for p in parts[0].split("+")], vel))
        t += d
    return out


def length_of(text):
    t = 0.0
    for tok in text.split():
        if tok != "|":
            t += _dur(tok.split(":")[1])
    return t


_QUALITY = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11), "sus2": (0, 2, 7), "sus4": (0, 5, 7), "add9": (0, 4, 7, 14),
    "madd9": (0, 3, 7, 14), "dim": (0, 3, 6), "5": (0, 7), "m9": (0, 3, 7, 10, 14),
    "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "7sus4": (0, 5, 7, 10),
}


def chord(sym):
    """'Am7' -> (root pitch class, [intervals])."""
    root = sym[0]
    rest = sym[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    pc = s.midi(root + "4") - 60
    return pc, list(_QUALITY[rest])


def voicing(sym, centre=64, prev=None, size=None):
    """Close voicing of a chord near `centre`, moving little from `prev`."""
    pc, iv = chord(sym)
    tones = sorted({(pc + i) % 12 for i in iv})
    if size and size > len(tones):
        tones = tones + [pc % 12]
    cands = []
    for inv in range(len(tones)):
        rot = tones[inv:] + tones[:inv]
        notes = []
        base = rot[0]
        for k, t in enumerate(rot):
            v = t if k == 0 else t
            while notes and v <= notes[-1]:
                v += 12
            notes.append(v)
        for octv in range(2, 8):
            cand = [v + 12 * octv for v in notes]
            if abs(np.mean(cand) - centre) <= 7:
                cands.append(cand)
    if not cands:
        raise ValueError(sym)
    if prev is None:
        return min(cands, key=lambda c: abs(np.mean(c) - centre))
    return min(cands, key=lambda c: sum(min(abs(a - b) for b in prev) for a in c)
               + 0.3 * abs(np.mean(c) - centre))


def bass_root(sym, low=36):
    pc, _ = chord(sym)
    r = low + (pc - low) % 12
    return r


# ------------------------------------------------------------------------ mixer

class Bus:
    def __init__(self, n, gain=1.0, reverb=0.0, delay=0.0, duck=0.0, eq=None, width=1.0):
        self.x = np.zeros((2, n))
        self.gain = gain
        self.reverb = reverb
        self.delay = delay
        self.duck = duck
        self.eq = eq
        self.width = width


class Song:
    def __init__(self, bpm, bars, tail_s=4.0, seed=1):
        self.bpm = bpm
        self.beat = 60.0 / bpm
        self.bars = bars
        self.n = int(round(bars * 4 * self.beat * SR))
        self.nbuf = self.n + int(tail_s * SR)
        self.buses = {}
        self.kicks = []
        self.rng = np.random.default_rng(seed)
        self.reverb_ir = s.make_ir()
        self.reverb_level = 1.0
        self.delay_beats = 0.75
        self.delay_fb = 0.38
        self.delay_lp = 3500.0
        self.duck_depth_beats = 0.45

    # -- placement ----------------------------------------------------------
    def bus(self, name, **kw):
        self.buses[name] = Bus(self.nbuf, **kw)

    def sample_at(self, beat):
        return int(round(beat * self.beat * SR))

    def add(self, bus, beat, sig, gain=1.0, pan=0.0, jitter=0.0):
        b = self.buses[bus]
        i = self.sample_at(beat)
        if jitter:
            i += int(self.rng.normal(0.0, jitter) * SR)
        i = max(i, 0)
        if i >= self.nbuf:
            return
        sig = np.asarray(sig)
        if sig.ndim == 1:
            a = (pan + 1) * math.pi / 4
            sig = np.stack([sig * math.cos(a) * math.sqrt(2), sig * math.sin(a) * math.sqrt(2)])
        m = min(sig.shape[1], self.nbuf - i)
        b.x[:, i:i + m] += gain * sig[:, :m]

    def secs(self, beats):
        return beats * self.beat

    def play(self, bus, start, text, fn, gain=1.0, pan=0.0, transpose=0, legato=1.0, **kw):
        """Place a parsed line; fn(freq, seconds, **kw) makes each note."""
        for t, d, notes, vel in seq(text):
            for m in notes:
                f = float(s.mtof(m + transpose))
                sig = fn(round(f, 4), round(self.secs(d) * legato, 4), **kw)
                self.add(bus, start + t, sig, gain * vel, pan)

    def hit(self, bus, beat, sig, gain=1.0, pan=0.0, kick=False, jitter=0.0):
        if kick:
            self.kicks.append(beat)
        self.add(bus, beat, sig, gain, pan, jitter)

    def drums(self, bus, start, bars, patterns, kit, jitter=0.0):
        """patterns: {voice: 'x...o...' (16 steps per bar, repeated)}.

        x = hit, X = accent, o = soft, g = ghost.  kit: {voice: (sig, gain,
        pan, is_kick)}.
        """
        lv = {"x": 1.0, "X": 1.25, "o": 0.6, "g": 0.3}
        for voice, pat in patterns.items():
            pat = pat.replace(" ", "").replace("|", "")
            sig, gain, pan, is_kick = kit[voice]
            steps = bars * 16
            for k in range(steps):
                ch = pat[k % len(pat)]
                if ch in lv:
                    v = lv[ch] * (1.0 + self.rng.normal(0, 0.04) if jitter else 1.0)
                    self.hit(bus, start + k * 0.25, sig, gain * v, pan, is_kick, jitter)

    # -- mixing ---------------------------------------------------------------
    def _duck_env(self):
        env = np.ones(self.nbuf)
        length = int(self.duck_depth_beats * self.beat * SR)
        t = np.arange(length) / length
        shape = 1 - (1 - t) ** 2.2  # 0 at the hit, back to 1 after `length`
        for b in self.kicks:
            i = self.sample_at(b)
            if i >= self.nbuf:
                continue
            m = min(length, self.nbuf - i)
            env[i:i + m] = np.minimum(env[i:i + m], shape[:m])
        # A few ms of ramp into each dip so it does not click.
        k = 220
        return np.convolve(env, np.ones(k) / k, mode="same")

    def render(self, master_eq=None, ceiling=0.89, comp_db=-16.0, fade_out=0.6):
        duck = self._duck_env() if self.kicks else None
        dry = np.zeros((2, self.nbuf))
        rsend = np.zeros((2, self.nbuf))
        dsend = np.zeros((2, self.nbuf))
        for name, b in self.buses.items():
            x = b.x
            if not np.any(x):
                continue
            if b.eq is not None:
                x = s.fft_filter(x, SR, b.eq)
            if b.width != 1.0:
                mid = 0.5 * (x[0] + x[1])
                side = 0.5 * (x[0] - x[1]) * b.width
                x = np.stack([mid + side, mid - side])
            if b.duck and duck is not None:
                x = x * (1 - b.duck * (1 - duck))
            x = x * b.gain
            if os.environ.get("BRIMFALL_MIX_STATS"):
                r = np.sqrt(np.mean(x[:, :self.n] ** 2))
                print("    bus %-6s rms %6.1f dB  peak %.2f" % (name, 20 * np.log10(r + 1e-12),
                                                           np.max(np.abs(x))))
            dry += x
            if b.reverb:
                rsend += b.reverb * x
            if b.delay:
                dsend += b.delay * x
        if np.any(dsend):
            d = int(round(self.delay_beats * self.beat * SR))
            src = s.fft_filter(dsend, SR, lambda f: s.lp_resp(self.delay_lp, 2)(f) * s.hp_resp(250, 1)(f))
            mono = 0.5 * (src[0] + src[1])
            wet = np.zeros_like(dry)
            g = 1.0
            for k in range(1, 8):
                g *= self.delay_fb
                off = k * d
                if off >= self.nbuf:
                    break
                ch = (k + 1) % 2
                wet[ch, off:] += g * mono[:self.nbuf - off]
                wet[1 - ch, off:] += 0.25 * g * mono[:self.nbuf - off]
            dry += wet
            rsend += 0.3 * wet
        if np.any(rsend):
            rsend = s.fft_filter(rsend, SR, s.hp_resp(180, 1))
            dry += self.reverb_level * 0.5 * s.convolve(rsend, self.reverb_ir)
        x = dry[:, :self.n]
        x = s.fft_filter(x, SR, master_eq or s.hp_resp(28, 2))
        x = s.compress(x, SR, threshold_db=comp_db, ratio=2.0, attack=0.01, release=0.2)
        peak = np.max(np.abs(x))
        x *= (ceiling * 1.5) / peak  # drive the limiter a little
        x = s.limit(x, SR, ceiling=ceiling)
        t = np.arange(self.n) / SR
        tail = np.clip((self.n / SR - t) / fade_out, 0, 1) ** 2
        x *= tail
        x = s.fade_edges(x, SR, fin=0.004, fout=0.0)
        return x


# --------------------------------------------------------- chord-based parts

def chords(start_bar, text):
    """'G Bm Am7:2 D:2' -> [(beat, beats, symbol)]; a bare symbol lasts a bar."""
    out = []
    t = start_bar * 4.0
    for tok in text.split():
        if ":" in tok:
            sym, d = tok.split(":")
            d = _dur(d)
        else:
            sym, d = tok, 4.0
        out.append((t, d, sym))
        t += d
    return out


def chord_at(track, beat):
    for t, d, sym in track:
        if t - 1e-9 <= beat < t + d - 1e-9:
            return t, d, sym
    return None


def span(track):
    return track[0][0], track[-1][0] + track[-1][1]


def place_pattern(song, bus, track, pattern, fn, low=36, gain=1.0, pan=0.0,
                  length=4.0, vel=None, **kw):
    """Bass-style line: pattern [(offset, beats, interval)] repeated every
    `length` beats, sounding interval semitones above each chord's root."""
    t0, t1 = span(track)
    b = t0
    while b < t1 - 1e-9:
        for k, (off, d, iv) in enumerate(pattern):
            at = b + off
            c = chord_at(track, at)
            if c is None:
                continue
            ct, cd, sym = c
            d = min(d, ct + cd - at)
            if d <= 0:
                continue
            m = bass_root(sym, low) + iv
            v = vel[k % len(vel)] if vel else 1.0
            f = float(s.mtof(m))
            song.add(bus, at, fn(round(f, 4), round(song.secs(d), 4), **kw), gain * v, pan)
        b += length


def place_comp(song, bus, track, rhythm, fn, centre=64, gain=1.0, pan=0.0,
               length=4.0, spread=0.0, **kw):
    """Chords on a rhythm [(offset, beats)] repeated every `length` beats."""
    t0, t1 = span(track)
    prev = None
    vo = {}
    for t, d, sym in track:
        prev = voicing(sym, centre, prev)
        vo[t] = prev
    b = t0
    while b < t1 - 1e-9:
        for off, d in rhythm:
            at = b + off
            c = chord_at(track, at)
            if c is None:
                continue
            ct, cd, sym = c
            d = min(d, ct + cd - at)
            if d <= 0:
                continue
            notes = vo[ct]
            for j, m in enumerate(notes):
                p = pan + spread * (j / max(len(notes) - 1, 1) - 0.5)
                f = float(s.mtof(m))
                song.add(bus, at, fn(round(f, 4), round(song.secs(d), 4), **kw), gain, p)
        b += length


def place_pad(song, bus, track, fn, centre=60, gain=1.0, **kw):
    prev = None
    for t, d, sym in track:
        prev = voicing(sym, centre, prev)
        for m in prev:
            f = float(s.mtof(m))
            sig = fn(round(f, 4), round(song.secs(d), 4), **kw)
            song.add(bus, t, sig, gain)


def place_arp(song, bus, track, fn, step=0.25, order=(0, 1, 2, 3, 2, 1), centre=67,
              gain=1.0, pan=0.0, note_beats=None, accent=None, **kw):
    """Arpeggio over each chord: `order` indexes the chord's tones (and the
    tones an octave up, after the first len(chord) entries)."""
    t0, t1 = span(track)
    prev = None
    vo = {}
    for t, d, sym in track:
        prev = voicing(sym, centre, prev)
        vo[t] = prev
    k = 0
    at = t0
    nb = note_beats or step
    while at < t1 - 1e-9:
        c = chord_at(track, at)
        ct, cd, sym = c
        notes = list(vo[ct])
        ext = notes + [m + 12 for m in notes]
        m = ext[order[k % len(order)] % len(ext)]
        v = accent[k % len(accent)] if accent else 1.0
        f = float(s.mtof(m))
        song.add(bus, at, fn(round(f, 4), round(song.secs(nb), 4), **kw), gain * v, pan)
        k += 1
        at += step

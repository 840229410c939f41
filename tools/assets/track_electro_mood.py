"""'Electro Mood': the second menu track.  C minor, 122 BPM, synth-driven.

Form (bars): intro 8, verse 8, build 4, drop 8, breakdown 4, drop 8,
outro 4 = 44 bars.  Four-on-the-floor with side-chained pads and bass, a
16th-note arpeggio whose filter opens over the intro, and a saw lead with a
dotted-eighth echo.  The outro lands on C minor and rings out.
"""
import numpy as np

import synth as s
from song import Song, chords, place_pattern, place_pad, place_arp

TITLE = "Electro Mood"

P = "Cm Ab Eb Bb"

LEAD_1 = """
G5:0.75 G5:0.75 Eb5:0.5 C5:1 D5:0.5 Eb5:0.5 |
C6:1.5 Bb5:0.5 Ab5:1 Eb5:1 |
G5:0.75 G5:0.75 Bb5:0.5 Eb6:1 D6:0.5 Bb5:0.5 |
D6:1.5 C6:0.5 Bb5:1 F5:1 |
G5:0.75 G5:0.75 Eb5:0.5 C5:1 D5:0.5 Eb5:0.5 |
F5:0.75 Eb5:0.75 C5:0.5 Ab5:2 |
G5:1 Bb5:1 Eb6:1 D6:0.5 Bb5:0.5 |
D6:1 C6:3 |
"""

LEAD_2 = """
G5:0.75 G5:0.75 Eb5:0.5 C5:1 D5:0.5 Eb5:0.5 |
C6:1.5 Bb5:0.5 Ab5:1 Eb6:1 |
D6:0.75 Eb6:0.75 D6:0.5 Bb5:1 G5:0.5 Bb5:0.5 |
F6:1.5 Eb6:0.5 D6:1 Bb5:1 |
G6:0.75 F6:0.75 Eb6:0.5 C6:1 D6:0.5 Eb6:0.5 |
F6:0.75 Eb6:0.75 C6:0.5 Ab5:2 |
G5:1 Bb5:1 Eb6:1 F6:0.5 G6:0.5 |
D6:1 C6:3 |
"""

CALL = """
C5:0.5 Eb5:0.5 G5:0.5 r:0.5 F5:0.5 Eb5:0.5 D5:0.5 r:0.5 |
C5:0.5 Eb5:0.5 Ab5:0.5 r:0.5 G5:1 Eb5:1 |
Bb4:0.5 Eb5:0.5 G5:0.5 r:0.5 Bb5:0.5 G5:0.5 F5:0.5 r:0.5 |
D5:0.5 F5:0.5 Bb5:0.5 r:0.5 Bb5:1 F5:1 |
"""

BREAK_MEL = """
Eb5:1.5 C5:0.5 Ab5:2 |
G5:1.5 Bb5:0.5 Eb6:2 |
C6:1.5 Ab5:0.5 F5:2 |
D5:1 G5:1 B5:2 |
"""

OUTRO_MEL = "Eb6:1.5 C6:0.5 Ab5:1 C6:1 | D6:1.5 C6:0.5 Bb5:1 D6:1 | C6:4 | r:4 |"

SUB_OFF = [(0.5, 0.42, 0), (1.5, 0.42, 0), (2.5, 0.42, 0), (3.5, 0.42, 0)]
SUB_DROP = [(0.5, 0.42, 0), (1.5, 0.42, 0), (2.5, 0.42, 0), (3.25, 0.2, 0), (3.5, 0.42, 12)]
ARP_ORDER = (0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 2, 1, 0)


def arp_voice(f, d, bright=0.5):
    return s.v_pluck(f, d, bright=bright, decay=0.16, shape="saw")


def pad(f, d):
    return s.v_pad_stereo(f, d, voices=7, detune=24.0, cutoff=2200.0, attack=0.25, release=0.9)


def pad_soft(f, d):
    return s.v_pad_stereo(f, d, voices=7, detune=18.0, cutoff=900.0, attack=0.9, release=1.4)


def sub(f, d):
    return s.v_sub(f, d, release=0.04, grit=0.2)


def midbass(f, d):
    return s.v_bass(f, d, cutoff=600.0, env_amt=2.0, decay=0.08, sub=0.0, shape="saw", drive_amt=2.0)


def lead_a(f, d):
    return s.v_lead(f, d, shape="saw", cutoff=3400.0, vib=12.0, attack=0.006, release=0.14)


def lead_b(f, d):
    return s.v_lead(f * 1.0046, d, shape="saw", cutoff=3000.0, vib=10.0, attack=0.006, release=0.14)


def lead_sq(f, d):
    return s.v_lead(f, d, shape="square", cutoff=1800.0, vib=8.0, attack=0.01, release=0.12)


def bell(f, d):
    return s.v_bell(f, d, decay=0.8, ratio=2.0)


def render():
    song = Song(122, 44, seed=122)
    song.reverb_ir = s.make_ir(length=3.0, rt_low=2.4, rt_high=1.0, seed=31, width=1.2)
    song.delay_beats = 0.75
    song.delay_fb = 0.42
    song.delay_lp = 4000.0
    song.duck_depth_beats = 0.5

    song.bus("drums", gain=0.6, reverb=0.06)
    song.bus("perc", gain=0.8, reverb=0.15, eq=s.hp_resp(400, 1))
    song.bus("sub", gain=0.75, duck=0.8)
    song.bus("bass", gain=0.55, duck=0.8, eq=s.hp_resp(120, 1))
    song.bus("pad", gain=0.30, reverb=0.35, duck=0.65, eq=s.hp_resp(220, 1))
    song.bus("arp", gain=0.34, reverb=0.2, delay=0.3, duck=0.3, eq=s.hp_resp(200, 1))
    song.bus("lead", gain=0.42, reverb=0.22, delay=0.3)
    song.bus("bell", gain=0.30, reverb=0.45, delay=0.35)
    song.bus("fx", gain=0.45, reverb=0.3)

    kit = {
        "k": (s.d_kick(f0=170.0, f1=45.0, decay=0.34, punch=2.0, click=0.6), 1.0, 0.0, True),
        "c": (s.d_clap(decay=0.16), 0.65, 0.0, False),
        "s": (s.d_snare(tone=210.0, noise_decay=0.12, bright=8000.0), 0.5, 0.0, False),
        "h": (s.d_hat(decay=0.022, tone=9000.0), 0.32, 0.3, False),
        "o": (s.d_hat(open_=True, decay=0.12, tone=8000.0), 0.30, -0.2, False),
        "r": (s.d_hat(decay=0.25, tone=6000.0, length=0.8), 0.18, 0.35, False),
    }
    crash = s.d_crash(decay=1.5)

    # ---- intro (bars 0-7): arpeggio opening up, then kick and hats join
    tr = chords(0, P + " " + P)
    for bar in range(8):
        b = 0.12 + 0.09 * bar
        sub_tr = [(t, d, c) for t, d, c in tr if bar * 4 <= t < bar * 4 + 4]
        place_arp(song, "arp", sub_tr, arp_voice, step=0.25, order=ARP_ORDER, centre=67,
                  gain=0.9, accent=(1.0, 0.55, 0.75, 0.55), bright=round(b, 2))
    place_pad(song, "pad", tr, pad_soft, centre=58, gain=1.0)
    song.play("sub", 16, "C2:4 Ab1:4 Eb2:4 Bb1:4", sub, gain=0.8)
    song.drums("drums", 16, 3, {"k": "x...x...x...x...", "h": "..x...x...x...x."}, kit)
    song.drums("drums", 28, 1, {"k": "x...x...x...x...", "h": "..x...x...x...x.",
                                 "s": "........o.o.x.xx"}, kit)
    song.add("fx", 28, s.riser(song.secs(4), f_lo=400, f_hi=7000, seed=4), 0.7)

    # ---- verse (bars 8-15)
    tr = chords(8, P + " " + P)
    song.hit("fx", 32, crash, 0.6)
    place_arp(song, "arp", tr, arp_voice, step=0.25, order=ARP_ORDER, centre=67, gain=0.8,
              accent=(1.0, 0.55, 0.75, 0.55), bright=0.85)
    place_pad(song, "pad", tr, pad, centre=60, gain=0.8)
    place_pattern(song, "sub", tr, SUB_OFF, sub, low=29)
    place_pattern(song, "bass", tr, SUB_OFF, midbass, low=41)
    song.drums("drums", 32, 8, {"k": "x...x...x...x...", "c": "....x.......x...",
                                "h": "x.x.x.x.x.x.x.x.", "o": "..x...x...x...x."}, kit, jitter=0.002)
    song.play("lead", 48, CALL, lead_sq, gain=0.9, pan=-0.2)
    song.play("bell", 48, CALL, bell, gain=0.5, transpose=12, pan=0.3)

    # ---- build (bars 16-19)
    tr = chords(16, "Ab Bb Fm G")
    for bar in range(4):
        sub_tr = [(t, d, c) for t, d, c in tr if (16 + bar) * 4 <= t < (17 + bar) * 4]
        place_arp(song, "arp", sub_tr, arp_voice, step=0.25, order=ARP_ORDER, centre=67,
                  gain=0.8 + 0.1 * bar, accent=(1.0, 0.6, 0.8, 0.6), bright=round(0.9 + 0.25 * bar, 2))
    place_pad(song, "pad", tr, pad, centre=62, gain=0.9)
    song.play("sub", 64, "Ab1:4 Bb1:4 F1:4 G1:3.5", sub, gain=0.8)
    song.drums("drums", 64, 1, {"k": "x...x...x...x...", "s": "x...x...x...x..."}, kit)
    song.drums("drums", 68, 1, {"k": "x...x...x...x...", "s": "x.x.x.x.x.x.x.x."}, kit)
    song.drums("drums", 72, 1, {"k": "x...x...x...x...", "s": "xxxxxxxxxxxxxxxx"}, kit)
    for k in range(14):
        song.hit("drums", 76 + 0.25 * k, kit["s"][0], 0.25 + 0.04 * k)
    song.add("fx", 64, s.riser(song.secs(15.5), f_lo=300, f_hi=10000, seed=5), 1.0)

    # ---- drop (bars 20-27)
    def drop(bar0, lead_text, ride=False):
        tr = chords(bar0, P + " " + P)
        b0 = bar0 * 4
        song.hit("fx", b0, crash, 0.7)
        song.add("fx", b0, s.downsweep(song.secs(4)), 0.35)
        song.play("lead", b0, lead_text, lead_a, pan=-0.25)
        song.play("lead", b0, lead_text, lead_b, pan=0.25)
        song.play("lead", b0, lead_text, lead_sq, gain=0.35, transpose=-12)
        place_arp(song, "arp", tr, arp_voice, step=0.25, order=ARP_ORDER, centre=72, gain=0.6,
                  accent=(1.0, 0.55, 0.75, 0.55), bright=1.0, pan=0.2)
        place_pad(song, "pad", tr, pad, centre=62, gain=1.0)
        place_pattern(song, "sub", tr, SUB_DROP, sub, low=29)
        place_pattern(song, "bass", tr, SUB_DROP, midbass, low=41)
        pats = {"k": "x...x...x...x...", "c": "....x.......x...",
                "h": "xgxgxgxgxgxgxgxg", "o": "..x...x...x...x."}
        if ride:
            pats["r"] = "x.x.x.x.x.x.x.x."
        song.drums("drums", b0, 7, pats, kit, jitter=0.002)
        fill = dict(pats)
        fill["s"] = "........x.x.xxxx"
        song.drums("drums", b0 + 28, 1, fill, kit)
        song.drums("perc", b0, 8, {"h": "...x..x....x..x."}, {"h": (s.d_shaker(), 0.8, -0.4, False)})

    drop(20, LEAD_1)

    # ---- breakdown (bars 28-31): pads, bells and echo, no drums
    tr = chords(28, "Ab Eb Fm G")
    song.hit("fx", 112, crash, 0.5)
    place_pad(song, "pad", tr, pad_soft, centre=62, gain=0.9)
    song.play("bell", 112, BREAK_MEL, bell, gain=0.9)
    song.play("lead", 112, BREAK_MEL, lead_sq, gain=0.5, transpose=-12)
    song.play("sub", 112, "Ab1:4 Eb2:4 F1:4 G1:4", sub, gain=0.7)
    place_arp(song, "arp", tr, arp_voice, step=0.5, order=(0, 1, 2, 3, 4, 3, 2, 1), centre=72,
              gain=0.6, bright=0.4)
    song.add("fx", 120, s.riser(song.secs(8), f_lo=400, f_hi=9000, seed=6), 0.8)
    song.drums("drums", 124, 1, {"s": "....o.o.x.x.xxxx", "k": "x.......x......."}, kit)

    # ---- second drop (bars 32-39)
    drop(32, LEAD_2, ride=True)
    song.play("bell", 128, LEAD_2, bell, gain=0.35, transpose=12, pan=-0.3)

    # ---- outro (bars 40-43)
    tr = chords(40, "Ab Bb Cm:8")
    song.hit("fx", 160, crash, 0.5)
    place_pad(song, "pad", chords(40, "Ab Bb Cm:5"), pad, centre=62, gain=0.9)
    place_arp(song, "arp", chords(40, "Ab Bb"), arp_voice, step=0.25, order=ARP_ORDER, centre=67,
              gain=0.7, accent=(1.0, 0.55, 0.75, 0.55), bright=0.7)
    song.play("lead", 160, OUTRO_MEL, lead_a, pan=-0.2)
    song.play("lead", 160, OUTRO_MEL, lead_b, pan=0.2)
    place_pattern(song, "sub", chords(40, "Ab Bb"), SUB_OFF, sub, low=29)
    song.drums("drums", 160, 2, {"k": "x...x...x...x...", "c": "....x.......x...",
                                 "h": "x.x.x.x.x.x.x.x.", "o": "..x...x...x...x."}, kit)
    song.hit("drums", 168, kit["k"][0], 1.0, kick=True)
    song.hit("fx", 168, crash, 0.6)
    song.play("sub", 168, "C2:4", sub)
    for k, nm in enumerate(["C6", "Eb6", "G6", "C7"]):
        song.add("bell", 168 + 0.75 * k, bell(float(s.mtof(s.midi(nm))), 0.4), 0.8, 0.3 - 0.2 * k)

    return song.render(comp_db=-17.0, fade_out=1.0)

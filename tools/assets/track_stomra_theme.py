"""'Stomra Theme': the in-game track.  E minor, 152 BPM, driving.

Form (bars): intro 4, A 8, A' 8, B 8, C (lift) 8, break 4, A'' 8,
outro 2 = 50 bars.  Pumping eighth-note bass, distorted power-chord
chugs, a saw lead, a chip-style arpeggio and a rock kit.  The last A
resolves onto E minor and the outro lets it ring out.
"""
import synth as s
from song import Song, chords, place_pattern, place_pad, place_arp

TITLE = "Stomra Theme"

MEL_A = """
E5:0.5 E5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 F#5:0.5 |
G5:1.5 E5:0.5 C5:1 E5:1 |
F#5:0.5 F#5:0.5 A5:0.5 D6:1 C6:0.5 B5:0.5 A5:0.5 |
B5:1.5 F#5:0.5 D#5:2 |
E5:0.5 E5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 B5:0.5 |
E6:1.5 D6:0.5 C6:1 G5:1 |
A5:0.5 B5:0.5 C6:0.5 D6:1 C6:0.5 B5:0.5 A5:0.5 |
B5:3 r:1 |
"""

MEL_A_END = "|".join(MEL_A.split("|")[:7]) + "| B5:2 D#6:1 F#6:1 |"

# Harmony a third (or so) under the tune for the second A.
HARM_A = """
B4:0.5 B4:0.5 E5:0.5 G5:1 F#5:0.5 E5:0.5 D#5:0.5 |
E5:1.5 C5:0.5 G4:1 C5:1 |
D5:0.5 D5:0.5 F#5:0.5 A5:1 A5:0.5 G5:0.5 F#5:0.5 |
F#5:1.5 D#5:0.5 B4:2 |
B4:0.5 B4:0.5 E5:0.5 G5:1 F#5:0.5 E5:0.5 G5:0.5 |
C6:1.5 B5:0.5 G5:1 E5:1 |
F#5:0.5 G5:0.5 A5:0.5 A5:1 A5:0.5 G5:0.5 F#5:0.5 |
F#5:3 r:1 |
"""

MEL_B = """
A5:0.75 C6:0.75 E6:0.5 D6:0.5 C6:0.5 B5:0.5 A5:0.5 |
B5:1.5 G5:0.5 E5:2 |
G5:0.75 C6:0.75 E6:0.5 D6:0.5 C6:0.5 D6:0.5 E6:0.5 |
F#6:2 D#6:1 B5:1 |
A5:0.75 C6:0.75 E6:0.5 F#6:0.5 G6:0.5 F#6:0.5 E6:0.5 |
B5:1.5 E6:0.5 G6:2 |
G6:0.5 F#6:0.5 E6:0.5 D6:0.5 C6:0.5 B5:0.5 A5:0.5 G5:0.5 |
F#5:1 A5:1 D#6:1 F#6:1 |
"""

MEL_C = """
D6:1.5 B5:0.5 G5:2 |
A5:1.5 D6:0.5 F#6:2 |
G6:1.5 F#6:0.5 E6:1 B5:1 |
C6:1.5 D6:0.5 E6:2 |
D6:1.5 B5:0.5 G5:1 B5:1 |
A5:1 D6:1 F#6:1 A6:1 |
G6:1.5 E6:0.5 C6:1 E6:1 |
D#6:2 F#6:1 D#6:1 |
"""

HARM_C = """
B5:1.5 G5:0.5 D5:2 |
F#5:1.5 A5:0.5 D6:2 |
E6:1.5 D6:0.5 B5:1 G5:1 |
G5:1.5 B5:0.5 C6:2 |
B5:1.5 G5:0.5 D5:1 G5:1 |
F#5:1 A5:1 D6:1 F#6:1 |
E6:1.5 C6:0.5 G5:1 C6:1 |
B5:2 D#6:1 B5:1 |
"""

CH_A = "Em C D B Em C D B"
CH_B = "Am Em C B Am Em C B"
CH_C = "G D Em C G D C B"

BASS_DRIVE = [(k * 0.5, 0.42, 0) for k in range(7)] + [(3.5, 0.42, 12)]
BASS_GALLOP = [(0, 0.45, 0), (0.5, 0.2, 0), (0.75, 0.2, 0), (1, 0.45, 0), (1.5, 0.2, 0), (1.75, 0.2, 0),
               (2, 0.45, 0), (2.5, 0.2, 0), (2.75, 0.2, 0), (3, 0.45, 12), (3.5, 0.45, 7)]
BASS_HALF = [(0, 1.9, 0), (2, 1.4, 0), (3.5, 0.45, 12)]

# Power chords on each chord's root: (offset, beats, interval).
CHUG_8 = [(k * 0.5, 0.3, 0) for k in range(8)]
CHUG_PUSH = [(0, 1.4, 0), (1.5, 0.9, 0), (2.5, 0.3, 0), (3, 0.9, 0)]
CHUG_LONG = [(0, 3.9, 0)]


def lead(f, d):
    return s.v_lead(f, d, shape="saw", cutoff=3000.0, vib=14.0, attack=0.005, release=0.1)


def lead2(f, d):
    return s.v_lead(f * 0.9954, d, shape="saw", cutoff=2600.0, vib=12.0, attack=0.005, release=0.1)


def harm(f, d):
    return s.v_lead(f, d, shape="square", cutoff=1800.0, vib=10.0, attack=0.008, release=0.1)


def bass(f, d):
    return s.v_bass(f, d, cutoff=520.0, env_amt=3.5, decay=0.06, sub=0.6, shape="saw", drive_amt=2.2)


def chug(f, d):
    return s.v_chug(f, d, cutoff=1900.0, gain=3.5)


def chip(f, d):
    return s.v_chip(f, d, pw=0.25, decay=0.08)


def pad(f, d):
    return s.v_pad_stereo(f, d, voices=6, detune=18.0, cutoff=1600.0, attack=0.3, release=0.8)


def bell(f, d):
    return s.v_bell(f, d, decay=0.5, ratio=3.0)


def render():
    song = Song(152, 50, seed=152)
    song.reverb_ir = s.make_ir(length=2.0, rt_low=1.4, rt_high=0.6, seed=41)
    song.delay_beats = 0.75
    song.delay_fb = 0.3

    song.bus("drums", gain=0.6, reverb=0.08)
    song.bus("bass", gain=0.62)
    song.bus("chug", gain=0.5, reverb=0.05, eq=s.hp_resp(110, 1))
    song.bus("lead", gain=0.34, reverb=0.2, delay=0.18)
    song.bus("harm", gain=0.22, reverb=0.2, delay=0.1)
    song.bus("chip", gain=0.4, reverb=0.15, delay=0.2, eq=s.hp_resp(300, 1))
    song.bus("pad", gain=0.22, reverb=0.35, eq=s.hp_resp(220, 1))
    song.bus("bell", gain=0.28, reverb=0.35, delay=0.2)

    kit = {
        "k": (s.d_kick(f0=160.0, f1=52.0, decay=0.22, punch=2.2, click=0.8), 1.0, 0.0, True),
        "s": (s.d_snare(tone=195.0, noise_decay=0.16, bright=9000.0, body=0.8), 0.75, 0.05, False),
        "g": (s.d_snare(tone=195.0, noise_decay=0.08, bright=7000.0, body=0.4), 0.25, 0.05, False),
        "h": (s.d_hat(decay=0.03, tone=8500.0), 0.3, 0.3, False),
        "o": (s.d_hat(open_=True, decay=0.14, tone=7500.0), 0.3, 0.3, False),
        "c": (s.d_crash(decay=1.3), 0.45, -0.25, False),
        "r": (s.d_hat(decay=0.3, tone=5500.0, length=0.8), 0.22, -0.3, False),
        "t1": (s.d_tom(200.0, decay=0.2), 0.65, 0.35, False),
        "t2": (s.d_tom(150.0, decay=0.22), 0.65, 0.0, False),
        "t3": (s.d_tom(100.0, decay=0.28), 0.7, -0.35, False),
    }
    ROCK = {"k": "x.....x.x.......", "s": "....x.......x...", "h": "x.x.x.x.x.x.x.x."}
    ROCK2 = {"k": "x.....x.x.x.....", "s": "....x..g....x..g", "h": "x.x.x.x.x.x.x.o."}
    DRIVE = {"k": "x.x...x.x.x...x.", "s": "....x.......x...", "r": "x.x.x.x.x.x.x.x."}
    FILL = {"k": "x.......x.......", "s": "....x...x.x.....", "t1": "............x...",
            "t2": ".............x..", "t3": "..............xx"}

    def section_drums(bar, bars, groove, crash=True):
        if crash:
            song.hit("drums", bar * 4, kit["c"][0], kit["c"][1], kit["c"][2])
        song.drums("drums", bar * 4, bars - 1, groove, kit, jitter=0.0015)
        song.drums("drums", (bar + bars - 1) * 4, 1, FILL, kit, jitter=0.0015)

    # ---- intro (bars 0-3): drums, bass and chugs build up on E minor
    tr = chords(0, "Em Em C B")
    song.drums("drums", 0, 2, {"k": "x.......x.......", "h": "x.x.x.x.x.x.x.x."}, kit)
    song.drums("drums", 8, 1, ROCK, kit)
    song.drums("drums", 12, 1, {"k": "x.....x.x.......", "s": "....x...xxxxxxxx", "h": "x.x.x.x........."}, kit)
    place_pattern(song, "bass", chords(2, "C B"), BASS_DRIVE, bass, low=33)
    place_pattern(song, "chug", tr, CHUG_8, chug, low=40, gain=0.8)
    place_arp(song, "chip", chords(0, "Em Em"), chip, step=0.25, order=(0, 1, 2, 4, 2, 1), centre=76, gain=0.6)

    # ---- A (bars 4-11)
    tr = chords(4, CH_A)
    song.play("lead", 16, MEL_A, lead, pan=-0.15)
    song.play("lead", 16, MEL_A, lead2, pan=0.15)
    place_pattern(song, "bass", tr, BASS_DRIVE, bass, low=33)
    place_pattern(song, "chug", tr, CHUG_8, chug, low=40)
    section_drums(4, 8, ROCK)

    # ---- A' (bars 12-19): harmony and the chip arpeggio
    tr = chords(12, CH_A)
    song.play("lead", 48, MEL_A, lead, pan=-0.15)
    song.play("lead", 48, MEL_A, lead2, pan=0.15)
    song.play("harm", 48, HARM_A, harm, pan=0.3)
    place_pattern(song, "bass", tr, BASS_DRIVE, bass, low=33)
    place_pattern(song, "chug", tr, CHUG_8, chug, low=40)
    place_arp(song, "chip", tr, chip, step=0.25, order=(0, 1, 2, 3, 4, 3, 2, 1), centre=72, gain=0.8,
              accent=(1.0, 0.6, 0.8, 0.6), pan=-0.3)
    section_drums(12, 8, ROCK2)

    # ---- B (bars 20-27)
    tr = chords(20, CH_B)
    song.play("lead", 80, MEL_B, lead, pan=-0.15)
    song.play("lead", 80, MEL_B, lead2, pan=0.15)
    song.play("bell", 80, MEL_B, bell, gain=0.6, pan=-0.35)
    place_pattern(song, "bass", tr, BASS_GALLOP, bass, low=33)
    place_pattern(song, "chug", tr, CHUG_PUSH, chug, low=40)
    place_pad(song, "pad", tr, pad, centre=62, gain=0.7)
    section_drums(20, 8, ROCK2)

    # ---- C, the lift (bars 28-35)
    tr = chords(28, CH_C)
    song.play("lead", 112, MEL_C, lead, pan=-0.15)
    song.play("lead", 112, MEL_C, lead2, pan=0.15)
    song.play("harm", 112, HARM_C, harm, pan=0.25, gain=1.1)
    song.play("bell", 112, MEL_C, bell, gain=0.5, transpose=12, pan=-0.3)
    place_pattern(song, "bass", tr, BASS_DRIVE, bass, low=33)
    place_pattern(song, "chug", tr, CHUG_LONG, chug, low=40, gain=0.85)
    place_pad(song, "pad", tr, pad, centre=64, gain=1.0)
    place_arp(song, "chip", tr, chip, step=0.25, order=(0, 2, 4, 2, 1, 3, 5, 3), centre=74, gain=0.6,
              pan=0.3)
    for b in (112, 128):
        song.hit("drums", b, kit["c"][0], 0.5, 0.25)
    section_drums(28, 8, DRIVE)

    # ---- break (bars 36-39): half time, arpeggio and pads
    tr = chords(36, "Em C D B")
    place_pad(song, "pad", tr, pad, centre=62, gain=1.2)
    place_arp(song, "chip", tr, chip, step=0.25, order=(0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 2, 3), centre=72,
              gain=0.9, accent=(1.0, 0.6, 0.8, 0.6))
    place_pattern(song, "bass", tr, BASS_HALF, bass, low=33)
    song.play("bell", 144, "E6:2 D6:1 B5:1 | C6:2 B5:1 G5:1 | A5:2 B5:1 D6:1 | D#6:2 F#6:2 |", bell, gain=0.9)
    song.hit("drums", 144, kit["c"][0], 0.5, -0.2)
    song.drums("drums", 144, 3, {"k": "x.........x.....", "s": "........x.......", "h": "x...x...x...x..."}, kit)
    song.drums("drums", 156, 1, {"k": "x.......x.......", "s": "....x.x.xxxxxxxx", "t3": "..............xx"}, kit)

    # ---- A'' (bars 40-47): everything, the tune an octave up on bells
    tr = chords(40, CH_A)
    song.play("lead", 160, MEL_A_END, lead, pan=-0.15)
    song.play("lead", 160, MEL_A_END, lead2, pan=0.15)
    song.play("harm", 160, HARM_A, harm, pan=0.3)
    song.play("bell", 160, MEL_A_END, bell, gain=0.45, transpose=12, pan=-0.3)
    place_pattern(song, "bass", tr, BASS_DRIVE, bass, low=33)
    place_pattern(song, "chug", tr, CHUG_8, chug, low=40)
    place_arp(song, "chip", tr, chip, step=0.25, order=(0, 1, 2, 3, 4, 3, 2, 1), centre=72, gain=0.6,
              accent=(1.0, 0.6, 0.8, 0.6), pan=-0.3)
    song.hit("drums", 160, kit["c"][0], 0.5, 0.25)
    section_drums(40, 8, DRIVE)

    # ---- outro (bars 48-49): the last E minor rings out
    song.hit("drums", 192, kit["k"][0], 1.0, kick=True)
    song.hit("drums", 192, kit["c"][0], 0.7, -0.25)
    song.hit("drums", 192, kit["c"][0], 0.4, 0.3)
    song.play("lead", 192, "E6:4", lead, pan=-0.15)
    song.play("lead", 192, "E6:4", lead2, pan=0.15)
    song.play("bass", 192, "E2:6", bass)
    song.play("chug", 192, "E2:5", chug)
    place_pad(song, "pad", chords(48, "Em:6"), pad, centre=62, gain=1.0)
    for k, nm in enumerate(["E6", "G6", "B6", "E7"]):
        song.add("bell", 192 + 0.5 * k, bell(float(s.mtof(s.midi(nm))), 0.3), 0.6, 0.3 - 0.2 * k)

    return song.render(comp_db=-16.0, fade_out=1.0)

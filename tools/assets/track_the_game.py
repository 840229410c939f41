"""'The Game': the first menu track.  G major, 112 BPM, bright and bouncy.

Form (bars): intro 4, A 8, A' 8, bridge 8, A'' 8, outro 4 = 40 bars.
The outro cadences back to G and dies away, so the track can start again
from its intro.
"""
import synth as s
from song import Song, chords, place_pattern, place_comp, place_pad, place_arp

TITLE = "The Game"

MEL_A = """
D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 D5:1 |
F#5:1.5 D5:0.5 B4:1 D5:1 |
E5:0.5 G5:0.5 C6:1 B5:0.5 A5:0.5 G5:1 |
A5:1.5 F#5:0.5 D5:2 |
B4:0.5 E5:0.5 G5:1 F#5:0.5 E5:0.5 B5:1 |
C6:1 B5:0.5 A5:0.5 G5:1 E5:1 |
A5:0.5 G5:0.5 E5:0.5 C5:0.5 D5:1 E5:1 |
F#5:1 A5:1 D5:2 |
"""

# The second time round the phrase closes on the tonic.
MEL_A2 = MEL_A.split("|")
MEL_A2 = "|".join(MEL_A2[:6]) + """|
C6:1 B5:0.5 A5:0.5 F#5:1 A5:1 |
G5:3 r:1 |
"""

COUNTER_A2 = """
r:4 | r:4 | r:4 | r:2 A5:0.5 B5:0.5 C6:0.5 D6:0.5 |
r:4 | r:4 | r:4 | r:1 D6:0.5 B5:0.5 G5:0.5 A5:0.5 B5:1 |
"""

MEL_B = """
E5:1.5 G5:0.5 G5:1 E5:1 |
F#5:1.5 A5:0.5 A5:1 F#5:1 |
D5:1 F#5:1 B5:1.5 A5:0.5 |
G5:3 r:1 |
C6:1.5 B5:0.5 A5:1 E5:1 |
D5:1.5 F#5:0.5 B5:2 |
A5:1 G5:1 E5:1 G5:1 |
A5:2 r:1 D5:0.5 E5:0.5 |
"""

MEL_OUTRO = """
E5:1 G5:1 C6:1 B5:1 |
A5:1 F#5:1 D5:1 A5:1 |
G5:4 | r:4 |
"""

CH_INTRO = "G Bm C D"
CH_A = "G Bm C D Em C Am7 D"
CH_A2 = "G Bm C D Em C Am7:2 D:2 G"
CH_B = "C D Bm Em Am Bm C D"
CH_OUTRO = "C D G:8"

BASS_POP = [(0, 0.9, 0), (1, 0.4, 0), (1.5, 0.4, 12), (2, 0.9, 0), (3, 0.45, 7), (3.5, 0.45, 12)]
BASS_HALF = [(0, 1.9, 0), (2.5, 0.45, 7), (3, 0.9, 12)]
COMP = [(0, 1.3), (1.5, 0.45), (2.5, 0.9), (3.5, 0.45)]


def lead(f, d, **kw):
    return s.v_lead(f, d, shape="pulse", pw=0.28, cutoff=2600.0, vib=14.0, release=0.1, **kw)


def lead_soft(f, d):
    return s.v_lead(f, d, shape="square", cutoff=1500.0, vib=10.0, attack=0.02, release=0.16)


def epiano(f, d):
    return s.v_epiano(f, d, release=0.3)


def bass(f, d):
    return s.v_bass(f, d, cutoff=380.0, env_amt=2.5, decay=0.1, sub=0.7, shape="saw", drive_amt=1.2)


def pluck(f, d):
    return s.v_pluck(f, d, bright=0.6, decay=0.22)


def bell(f, d):
    return s.v_bell(f, d, decay=0.6, ratio=3.0)


def pad(f, d):
    return s.v_pad_stereo(f, d, voices=6, detune=16.0, cutoff=1300.0, attack=0.5, release=1.0)


def render():
    song = Song(112, 40, seed=112)
    song.reverb_ir = s.make_ir(length=2.6, rt_low=1.9, rt_high=0.8, seed=21)
    song.delay_beats = 0.75
    song.delay_fb = 0.33

    song.bus("drums", gain=0.85, reverb=0.10)
    song.bus("bass", gain=0.80)
    song.bus("keys", gain=0.75, reverb=0.25, eq=s.hp_resp(150, 1))
    song.bus("lead", gain=0.42, reverb=0.22, delay=0.16)
    song.bus("bell", gain=0.36, reverb=0.35, delay=0.2)
    song.bus("arp", gain=0.42, reverb=0.25, delay=0.18, eq=s.hp_resp(250, 1))
    song.bus("pad", gain=0.26, reverb=0.4, eq=s.hp_resp(200, 1))

    kit = {
        "k": (s.d_kick(f0=140.0, f1=50.0, decay=0.26), 0.9, 0.0, True),
        "s": (s.d_snare(tone=200.0, noise_decay=0.15), 0.55, 0.05, False),
        "h": (s.d_hat(decay=0.028), 0.30, 0.25, False),
        "o": (s.d_hat(open_=True, decay=0.16), 0.22, 0.25, False),
        "sh": (s.d_shaker(), 0.35, -0.3, False),
        "c": (s.d_crash(decay=1.3), 0.32, -0.2, False),
        "t1": (s.d_tom(180.0), 0.5, 0.3, False),
        "t2": (s.d_tom(120.0), 0.5, -0.3, False),
    }

    FILL = {"k": "x.......x.......", "s": "....x.....x.x.xx", "h": "x.o.x.o.x.o....."}
    GROOVE_A = {"k": "x.....x.x.......", "s": "....x.......x...", "h": "x.o.x.o.x.o.x.o."}
    GROOVE_A2 = {"k": "x.....x.x.....x.", "s": "....x.......x..g", "h": "xgogxgogxgogxg.g",
                 "o": "..............x."}
    GROOVE_B = {"k": "x.........x.....", "s": "........x.......", "h": "x.o.x.o.x.o.x.o.",
                "sh": "..o...o...o...o."}

    def section_drums(bar, bars, groove, fill=True, crash=True):
        if crash:
            song.hit("drums", bar * 4, kit["c"][0], kit["c"][1], kit["c"][2])
        body = bars - 1 if fill else bars
        song.drums("drums", bar * 4, body, groove, kit, jitter=0.002)
        if fill:
            song.drums("drums", (bar + body) * 4, 1, FILL, kit, jitter=0.002)

    # ---- intro (bars 0-3)
    tr = chords(0, CH_INTRO)
    place_comp(song, "keys", tr, [(0, 3.8)], epiano, centre=62, gain=0.9, spread=0.6)
    place_arp(song, "arp", tr, pluck, step=0.5, order=(0, 1, 2, 3, 4, 3, 2, 1), centre=67, gain=0.9)
    song.drums("drums", 8, 1, {"sh": "o.x.o.x.o.x.o.x."}, kit)
    song.drums("drums", 12, 1, {"sh": "o.x.o.x.o.x.....", "s": "........o.o.x.xx",
                                 "k": "x.......x......."}, kit)
    song.hit("drums", 15.5, kit["t1"][0], 0.4, 0.3)

    # ---- A (bars 4-11)
    tr = chords(4, CH_A)
    song.play("lead", 16, MEL_A, lead)
    place_pattern(song, "bass", tr, BASS_POP, bass, low=36)
    place_comp(song, "keys", tr, COMP, epiano, centre=62, gain=0.8, spread=0.5)
    section_drums(4, 8, GROOVE_A)

    # ---- A' (bars 12-19)
    tr = chords(12, CH_A2)
    song.play("lead", 48, MEL_A2, lead)
    song.play("bell", 48, COUNTER_A2, bell, pan=0.3)
    place_pattern(song, "bass", tr, BASS_POP, bass, low=36)
    place_comp(song, "keys", tr, COMP, epiano, centre=62, gain=0.7, spread=0.5)
    place_pad(song, "pad", tr, pad, centre=60, gain=0.6)
    place_arp(song, "arp", tr, pluck, step=0.5, order=(0, 2, 4, 2, 1, 3, 5, 3), centre=69, gain=0.7, pan=-0.3)
    section_drums(12, 8, GROOVE_A2)

    # ---- bridge (bars 20-27): half-time, pads, softer lead with a bell double
    tr = chords(20, CH_B)
    song.play("lead", 80, MEL_B, lead_soft, gain=1.1)
    song.play("bell", 80, MEL_B, bell, gain=0.5, transpose=12, pan=-0.25)
    place_pattern(song, "bass", tr, BASS_HALF, bass, low=36)
    place_pad(song, "pad", tr, pad, centre=62, gain=1.0)
    place_comp(song, "keys", tr, [(0, 0.45), (0.75, 0.45), (1.5, 0.45), (2.5, 0.45), (3, 0.45)],
               epiano, centre=67, gain=0.45, spread=0.8)
    section_drums(20, 8, GROOVE_B)

    # ---- A'' (bars 28-35): everything, the tune doubled an octave up
    tr = chords(28, CH_A2)
    song.play("lead", 112, MEL_A2, lead)
    song.play("bell", 112, MEL_A2, bell, gain=0.45, transpose=12, pan=0.2)
    song.play("bell", 112, COUNTER_A2, bell, gain=0.8, pan=-0.3)
    place_pattern(song, "bass", tr, BASS_POP, bass, low=36)
    place_comp(song, "keys", tr, COMP, epiano, centre=62, gain=0.7, spread=0.5)
    place_pad(song, "pad", tr, pad, centre=60, gain=0.7)
    place_arp(song, "arp", tr, pluck, step=0.25, order=(0, 1, 2, 3, 4, 3, 2, 1), centre=69, gain=0.55,
              accent=(1.0, 0.6, 0.8, 0.6))
    section_drums(28, 8, GROOVE_A2)

    # ---- outro (bars 36-39): cadence, a last hit on G and a ring-out
    tr = chords(36, CH_OUTRO)
    song.play("lead", 144, MEL_OUTRO, lead)
    place_pattern(song, "bass", chords(36, "C D"), BASS_POP, bass, low=36)
    song.play("bass", 152, "G2:5", bass)
    place_comp(song, "keys", chords(36, "C D"), COMP, epiano, centre=62, gain=0.7, spread=0.5)
    place_comp(song, "keys", chords(38, "G:8"), [(0, 5.0)], epiano, centre=62, gain=0.8, spread=0.6)
    place_pad(song, "pad", chords(36, "C D G:5"), pad, centre=60, gain=0.7)
    song.drums("drums", 144, 1, GROOVE_A, kit)
    song.drums("drums", 148, 1, {"k": "x.......x.......", "s": "....x...x.x.xxxx", "h": "x.o.x.o........."}, kit)
    song.hit("drums", 152, kit["k"][0], 0.9, kick=True)
    song.hit("drums", 152, kit["c"][0], 0.6, -0.2)
    for k, nm in enumerate(["G5", "B5", "D6", "G6"]):
        song.add("bell", 152 + 0.25 * k, bell(float(s.mtof(s.midi(nm))), 0.5), 0.7, 0.4 - 0.25 * k)

    return song.render(comp_db=-17.0, fade_out=1.2)

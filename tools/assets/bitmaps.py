#!/usr/bin/python3
"""Draws Brimfall's bitmaps, icons and Updater's loading animation.

Usage: bitmaps.py REPO_ROOT

Writes resources/bitmaps/*.png, resources/icons/*.png and
resources/animation/Loading.gif.  Everything is drawn here from plain
geometry; the only randomness (the grain of the game-over cell) uses a
fixed seed, so the output is the same on every run.
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SS = 4  # supersampling factor for smooth edges

# One colour per piece type 0..6: saturated, far apart in hue, bright
# enough to read on black.
PIECE_COLOURS = [
    (226, 58, 58),    # 0 red
    (58, 118, 236),   # 1 blue
    (246, 146, 36),   # 2 orange
    (222, 70, 178),   # 3 pink
    (238, 212, 48),   # 4 yellow
    (62, 196, 82),    # 5 green
    (46, 196, 214),   # 6 cyan
]

# Piece shapes as they enter the well, top row first.
PIECE_SHAPES = [
    ["####"],
    ["##", "#.", "#."],
    ["##", ".#", ".#"],
    ["#.", "##", "#."],
    ["##", "##"],
    ["##.", ".##"],
    [".##", "##."],
]


def mix(c, other, t):
    """Blend colour c towards other by t (0..1); works on arrays too."""
    c = np.asarray(c, dtype=np.float64)
    other = np.asarray(other, dtype=np.float64)
    return c * (1.0 - t) + other * t


def to_image(arr):
    return Image.fromarray(np.clip(np.rint(arr), 0, 255).astype(np.uint8), "RGB")


def bevel_cell(size, colour, bevel, outline=1.0, gloss=True, ss=SS, gradient=True):
    """A square cell with a light top-left and a dark bottom-right bevel.

    Rendered at ss times the size and box-filtered down, so the mitred
    corners of the bevel come out smooth.
    """
    n = size * ss
    b = bevel * ss
    o = outline * ss
    y, x = np.mgrid[0:n, 0:n].astype(np.float64) + 0.5
    dl, dt = x, y
    dr, db = n - x, n - y
    dmin = np.minimum(np.minimum(dl, dt), np.minimum(dr, db))

    base = np.asarray(colour, dtype=np.float64)
    # Face: a gentle vertical gradient, lighter at the top.
    t = (y - b) / max(n - 2 * b, 1)
    face_top = mix(base, (255, 255, 255), 0.16 if gradient else 0.0)
    face_bot = mix(base, (0, 0, 0), 0.14 if gradient else 0.0)
    img = face_top[None, None, :] * (1 - t[..., None]) + face_bot[None, None, :] * t[..., None]

    # Bevel edges: which edge is nearest decides the shade.
    top = (dt <= np.minimum(np.minimum(dl, dr), db)) & (dmin < b)
    left = (dl < dt) & (dl <= np.minimum(dr, db)) & (dmin < b)
    right = (dr < np.minimum(dl, dt)) & (dr <= db) & (dmin < b)
    bottom = (db < np.minimum(np.minimum(dl, dt), dr)) & (dmin < b)
    img[top] = mix(base, (255, 255, 255), 0.55)
    img[left] = mix(base, (255, 255, 255), 0.35)
    img[right] = mix(base, (0, 0, 0), 0.35)
    img[bottom] = mix(base, (0, 0, 0), 0.52)

    if gloss:
        # A soft highlight in the upper left of the face.
        cx, cy = b + (n - 2 * b) * 0.30, b + (n - 2 * b) * 0.28
        r = (n - 2 * b) * 0.30
        d = np.sqrt((x - cx) ** 2 + ((y - cy) * 1.25) ** 2) / r
        g = np.clip(1.0 - d, 0, 1) ** 1.6 * 0.35
        g[dmin < b] = 0
        img = img * (1 - g[..., None]) + 255.0 * g[..., None]

    # Dark outline so that neighbouring cells stay apart.
    edge = dmin < o
    img[edge] = mix(base, (0, 0, 0), 0.72)

    im = to_image(img)
    if ss > 1:
        im = im.resize((size, size), Image.BOX)
    return im


def hatch(im, colour, spacing, width, strength):
    """Darken diagonal stripes over an image (used for the second flash frame)."""
    a = np.asarray(im, dtype=np.float64)
    h, w, _ = a.shape
    y, x = np.mgrid[0:h, 0:w]
    stripe = ((x + y) % spacing) < width
    a[stripe] = mix(a[stripe], colour, strength)
    return to_image(a)


def piece_preview(shape, colour, cell=14, size=60):
    im = Image.new("RGB", (size, size), (0, 0, 0))
    rows, cols = len(shape), len(shape[0])
    ox = (size - cols * cell) // 2
    oy = (size - rows * cell) // 2
    c = bevel_cell(cell, colour, bevel=2.5, outline=0.75)
    for r, line in enumerate(shape):
        for k, ch in enumerate(line):
            if ch == "#":
                im.paste(c, (ox + k * cell, oy + r * cell))
    return im


def rounded_mask(w, h, radius, ss=SS):
    m = Image.new("L", (w * ss, h * ss), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w * ss - 1, h * ss - 1), radius * ss, fill=255)
    return m


def button(w=169, h=49):
    """Dark rounded panel with a soft gradient and a thin blue-teal rim."""
    n_w, n_h = w * SS, h * SS
    y = np.linspace(0.0, 1.0, n_h)[:, None, None]
    top = np.array([48, 58, 80], dtype=np.float64)
    bot = np.array([14, 17, 28], dtype=np.float64)
    grad = top * (1 - y) + bot * y
    grad = np.broadcast_to(grad, (n_h, n_w, 3)).copy()
    # A faint sheen across the upper half.
    sheen = np.clip(1.0 - np.abs(y - 0.18) / 0.22, 0, 1) * 0.10
    grad = grad * (1 - sheen) + 255.0 * sheen
    panel = to_image(grad)

    rim = Image.new("RGB", (n_w, n_h), (0, 0, 0))
    d = ImageDraw.Draw(rim)
    r = 11 * SS
    # Rim: a gradient from a light teal at the top to a deeper blue below.
    rim_arr = np.zeros((n_h, n_w, 3))
    yy = np.linspace(0, 1, n_h)[:, None]
    rim_top = np.array([110, 200, 230.0])
    rim_bot = np.array([40, 90, 170.0])
    rim_arr[:] = (rim_top * (1 - yy[..., None]) + rim_bot * yy[..., None])
    rim = to_image(rim_arr)

    outer = Image.new("L", (n_w, n_h), 0)
    ImageDraw.Draw(outer).rounded_rectangle((0, 0, n_w - 1, n_h - 1), r, fill=255)
    bw = int(1.6 * SS)
    inner = Image.new("L", (n_w, n_h), 0)
    ImageDraw.Draw(inner).rounded_rectangle((bw, bw, n_w - 1 - bw, n_h - 1 - bw), r - bw, fill=255)

    out = Image.new("RGB", (n_w, n_h), (0, 0, 0))
    out.paste(rim, (0, 0), outer)
    out.paste(panel, (0, 0), inner)
    # Thin inner highlight line just under the top rim.
    hl = Image.new("L", (n_w, n_h), 0)
    hd = ImageDraw.Draw(hl)
    hd.rounded_rectangle((bw, bw, n_w - 1 - bw, n_h - 1 - bw), r - bw, outline=70, width=SS)
    hl_arr = np.asarray(hl, dtype=np.float64) / 255.0
    hl_arr *= np.clip(1.0 - np.linspace(0, 1, n_h) * 2.2, 0, 1)[:, None]
    o = np.asarray(out, dtype=np.float64)
    o = o * (1 - hl_arr[..., None]) + 255.0 * hl_arr[..., None]
    return to_image(o).resize((w, h), Image.BOX)


# ---------------------------------------------------------------- status icons

GREEN = (70, 230, 100)
GREEN_DARK = (20, 90, 40)
DIM = (92, 96, 104)
DIM_DARK = (40, 42, 48)
RED = (235, 60, 55)


def _status_canvas():
    return Image.new("RGB", (40 * SS, 20 * SS), (0, 0, 0))


def _led(d, on):
    cx, cy, r = 6 * SS, 10 * SS, 4 * SS
    if on:
        d.ellipse((cx - r - SS, cy - r - SS, cx + r + SS, cy + r + SS), fill=(20, 70, 30))
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=GREEN)
        d.ellipse((cx - r // 2 - SS, cy - r // 2 - SS, cx, cy), fill=(200, 255, 210))
    else:
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(70, 22, 22), outline=(120, 40, 40), width=SS)


def _slash(d):
    d.line((15 * SS, 17 * SS, 37 * SS, 3 * SS), fill=(0, 0, 0), width=5 * SS)
    d.line((15 * SS, 17 * SS, 37 * SS, 3 * SS), fill=RED, width=int(2.5 * SS))


def status_chat(on):
    im = _status_canvas()
    d = ImageDraw.Draw(im)
    _led(d, on)
    fg = GREEN if on else DIM
    dark = (10, 40, 18) if on else DIM_DARK
    # Speech bubble with a tail at the lower left and three dots.
    d.rounded_rectangle((14 * SS, 2 * SS, 37 * SS, 14 * SS), 4 * SS, fill=fg)
    d.polygon([(17 * SS, 13 * SS), (23 * SS, 13 * SS), (16 * SS, 18.5 * SS)], fill=fg)
    for k in range(3):
        cx = (20 + 5.5 * k) * SS
        d.ellipse((cx - 1.6 * SS, 8 * SS - 1.6 * SS, cx + 1.6 * SS, 8 * SS + 1.6 * SS), fill=dark)
    if not on:
        _slash(d)
    return im.resize((40, 20), Image.BOX)


def status_drop(on):
    im = _status_canvas()
    d = ImageDraw.Draw(im)
    _led(d, on)
    fg = GREEN if on else DIM
    # A down arrow landing on a space bar.
    cx = 25.5 * SS
    d.rectangle((cx - 2 * SS, 1 * SS, cx + 2 * SS, 7 * SS), fill=fg)
    d.polygon([(cx - 6 * SS, 7 * SS), (cx + 6 * SS, 7 * SS), (cx, 13 * SS)], fill=fg)
    d.rounded_rectangle((14 * SS, 14.5 * SS, 37 * SS, 18.5 * SS), 1.5 * SS, fill=fg)
    if not on:
        _slash(d)
    return im.resize((40, 20), Image.BOX)


# ----------------------------------------------------------------------- icons

def icon_base(size=256):
    """Rounded dark tile with a few landed pieces and one falling above."""
    n = size * SS
    y = np.linspace(0, 1, n)[:, None, None]
    top = np.array([34, 42, 66.0])
    bot = np.array([8, 10, 18.0])
    bg = np.broadcast_to(top * (1 - y) + bot * y, (n, n, 3)).copy()
    tile = to_image(bg)
    rim_mask = Image.new("L", (n, n), 0)
    ImageDraw.Draw(rim_mask).rounded_rectangle((0, 0, n - 1, n - 1), 44 * SS, fill=255)
    inner_mask = Image.new("L", (n, n), 0)
    bw = 6 * SS
    ImageDraw.Draw(inner_mask).rounded_rectangle((bw, bw, n - 1 - bw, n - 1 - bw), 40 * SS, fill=255)

    out = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    rim = Image.new("RGBA", (n, n), (80, 160, 215, 255))
    out.paste(rim, (0, 0), rim_mask)
    out.paste(tile.convert("RGBA"), (0, 0), inner_mask)

    cell = 40
    grid_x0 = (size - 5 * cell) // 2  # 5 columns wide
    grid_y0 = size - 28 - 5 * cell    # 5 rows high, bottom margin 28
    # (column, row, piece type); rows count from the top of the 5x5 grid.
    cells = [
        # falling piece (type 3) at the top
        (1, 0, 3), (2, 0, 3), (3, 0, 3), (2, 1, 3),
        # landed stack
        (0, 2, 1), (0, 3, 1), (0, 4, 1), (1, 4, 1),
        (1, 3, 4), (2, 3, 4), (1, 2, 0), (2, 4, 4), (3, 4, 4),
        (3, 3, 5), (4, 3, 5), (4, 2, 5), (4, 4, 6), (3, 2, 6),
    ]
    # De-duplicate the few hand-placed overlaps: the last one wins.
    placed = {}
    for c, r, t in cells:
        placed[(c, r)] = t
    big = out
    for (c, r), t in placed.items():
        blk = bevel_cell(cell * SS, PIECE_COLOURS[t], bevel=6 * SS, outline=1.5 * SS, ss=1)
        big.paste(blk, ((grid_x0 + c * cell) * SS, (grid_y0 + r * cell) * SS))
    # Clip everything to the tile's rounded shape.
    alpha = np.asarray(rim_mask, dtype=np.uint8)
    arr = np.asarray(big).copy()
    arr[..., 3] = alpha
    return Image.fromarray(arr, "RGBA").resize((size, size), Image.BOX)


def icon_updater(size=256):
    im = icon_base(size)
    n = size * SS
    over = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    # White disc with a green down arrow in the lower right corner.
    cx, cy, r = 182 * SS, 182 * SS, 66 * SS
    d.ellipse((cx - r - 6 * SS, cy - r - 6 * SS, cx + r + 6 * SS, cy + r + 6 * SS), fill=(10, 20, 30, 255))
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(245, 248, 250, 255))
    g = (40, 180, 70, 255)
    d.rectangle((cx - 15 * SS, cy - 44 * SS, cx + 15 * SS, cy + 2 * SS), fill=g)
    d.polygon([(cx - 40 * SS, cy), (cx + 40 * SS, cy), (cx, cy + 44 * SS)], fill=g)
    over = over.resize((size, size), Image.BOX)
    return Image.alpha_composite(im, over)


# ------------------------------------------------------------------- animation

def loading_gif(path, frames=24, duration=50):
    w, h = 441, 27
    slots, pitch, bsz = 21, 21, 17
    bg = np.array([240, 240, 240.0])
    # Flat faces keep each frame well inside a 256-colour palette.
    cells = [bevel_cell(bsz, PIECE_COLOURS[k % 7], bevel=3, outline=0.8, gloss=False, gradient=False)
             for k in range(slots)]
    cell_arrs = [np.asarray(c, dtype=np.float64) for c in cells]
    imgs = []
    for f in range(frames):
        canvas = np.broadcast_to(bg, (h, w, 3)).copy()
        for k in range(slots):
            phase = k / slots - f / frames
            lit = max(0.0, np.cos(2 * np.pi * phase)) ** 6
            lit = round(lit * 12) / 12.0
            lift = int(round(6 * lit))
            x0 = k * pitch + (pitch - bsz) // 2
            y0 = 8 - lift
            # Resting blocks fade towards the background; lit ones pop.
            fade = 0.72 * (1 - lit)
            blk = cell_arrs[k] * (1 - fade) + bg * fade
            canvas[y0:y0 + bsz, x0:x0 + bsz] = blk
            # Small shadow under a lifted block.
            if lift > 1:
                sy = 8 + bsz
                if sy < h:
                    canvas[sy:sy + 1, x0 + 2:x0 + bsz - 2] = mix(bg, (0, 0, 0), 0.10 * lit)
        imgs.append(to_image(canvas))
    qs = []
    for im in imgs:
        ncol = len(im.getcolors(1 << 16))
        if ncol > 256:
            raise SystemExit("Loading.gif: a frame has %d colours" % ncol)
        qs.append(im.quantize(colors=256, method=Image.MEDIANCUT, dither=Image.Dither.NONE))
    qs[0].save(path, save_all=True, append_images=qs[1:], duration=duration, loop=0,
               optimize=False, disposal=1)


# ------------------------------------------------------------------------ main

def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    bdir = os.path.join(root, "resources", "bitmaps")
    idir = os.path.join(root, "resources", "icons")
    adir = os.path.join(root, "resources", "animation")
    for d in (bdir, idir, adir):
        os.makedirs(d, exist_ok=True)

    def save(im, *parts):
        p = os.path.join(*parts)
        im.save(p, optimize=True)

    for t, col in enumerate(PIECE_COLOURS):
        save(bevel_cell(40, col, bevel=5), bdir, "Block%d.png" % t)
        save(piece_preview(PIECE_SHAPES[t], col), bdir, "Stein%d.png" % t)

    # Row-clear flash: a bright white-gold cell, then a dimmer hatched one.
    k1 = bevel_cell(40, (252, 250, 236), bevel=5, gloss=False)
    save(k1, bdir, "BlockKill1.png")
    k2 = bevel_cell(40, (168, 170, 196), bevel=5, gloss=False)
    k2 = hatch(k2, (96, 98, 128), spacing=8, width=3, strength=0.55)
    save(k2, bdir, "BlockKill2.png")

    # Game-over fill: flat grey with a fine grain.
    loose = np.asarray(bevel_cell(40, (118, 120, 128), bevel=5, gloss=False), dtype=np.float64)
    rng = np.random.default_rng(4711)
    grain = rng.normal(0.0, 6.0, size=(40, 40, 1))
    inner = np.zeros((40, 40, 1))
    inner[5:35, 5:35] = 1
    loose = loose + grain * inner
    save(to_image(loose), bdir, "BlockLoose.png")

    save(button(), bdir, "Button.png")

    save(status_chat(True), bdir, "StatusChatOn.png")
    save(status_chat(False), bdir, "StatusChatOff.png")
    save(status_drop(True), bdir, "StatusDropOn.png")
    save(status_drop(False), bdir, "StatusDropOff.png")

    save(icon_base(), idir, "Brimfall.png")
    save(icon_updater(), idir, "Updater.png")

    loading_gif(os.path.join(adir, "Loading.gif"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws Tunewell's control-window and setup pictures and writes them as XPM text.

    scripts/make_bitmaps.py            writes resources/bitmaps/*.xpm and the
                                       desktop icons resources/desktop/icons/*.png
    scripts/make_bitmaps.py --check    fails when a committed file differs

The pictures are drawn from simple shapes (rectangles, polygons, thick lines)
on a pixel grid with y downwards, so each one can be reviewed and changed
here. Every picture keeps to 16 colours at most; the background is a 4-bit
marble made from value noise with a fixed seed, so the output never changes
between runs. Pure Python, no imaging library needed.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BITMAP_DIR = os.path.join(ROOT, "resources", "bitmaps")
ICON_DIR = os.path.join(ROOT, "resources", "desktop", "icons")
ICON_SIZES = (16, 32, 48, 64, 128, 256)

NONE = None  # transparent


class Canvas:
    def __init__(self, w, h, fill=NONE):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def paint(self, mask, fill, outline=None, light=None, dark=None):
        """Fills a mask; pixels on its edge take the outline colour, those just
        inside the top/left edge the light colour and those just inside the
        bottom/right edge the dark colour (a raised look)."""

        def inside(x, y):
            return (x, y) in mask

        def edge(x, y):
            return inside(x, y) and any(
                not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
            )

        for (x, y) in mask:
            c = fill
            if outline is not None and edge(x, y):
                c = outline
            elif outline is not None and light is not None and (edge(x - 1, y) or edge(x, y - 1)):
                c = light
            elif outline is not None and dark is not None and (edge(x + 1, y) or edge(x, y + 1)):
                c = dark
            self.set(x, y, c)


# ---- Shapes: sets of pixels whose centre lies inside ------------------------


def shape(w, h, pred):
    return {(x, y) for y in range(h) for x in range(w) if pred(x + 0.5, y + 0.5)}


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def polygon(pts):
    def pred(x, y):
        inside = False
        n = len(pts)
        for i in range(n):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
            if (ay > y) != (by > y):
                xc = ax + (y - ay) * (bx - ax) / (by - ay)
                if x < xc:
                    inside = not inside
        return inside

    return pred


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def capsule(ax, ay, bx, by, r):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= r


def ellipse(cx, cy, rx, ry, tilt=0.0):
    """An ellipse turned by tilt degrees (counter-clockwise on screen)."""
    ca, sa = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))

    def pred(x, y):
        u = (x - cx) * ca - (y - cy) * sa
        v = (x - cx) * sa + (y - cy) * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    return pred


def arc(cx, cy, r, width, a0, a1):
    """A ring segment; angles in degrees, 0 to the right, y downwards."""

    def pred(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(y - cy, x - cx))
        return abs(d - r) <= width / 2 and a0 <= a <= a1

    return pred


def union(*preds):
    return lambda x, y: any(p(x, y) for p in preds)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# ---- The ten 20 x 20 button pictures ----------------------------------------

RED = dict(fill="#E02018", outline="#700000", light="#FF9080", dark="#B01008")
GREEN = dict(fill="#20C830", outline="#004C08", light="#A0F8A0", dark="#109018")
BLACK = dict(fill="#101010")


def button():
    return Canvas(20, 20)


def draw_close():
    c = button()
    c.paint(shape(20, 20, union(capsule(4.5, 4.5, 15.5, 15.5, 2.3), capsule(15.5, 4.5, 4.5, 15.5, 2.3))), **RED)
    return c


def draw_play():
    c = button()
    c.paint(shape(20, 20, polygon([(5.5, 2.5), (5.5, 17.5), (16.5, 10)])), **GREEN)
    return c


def draw_stop():
    c = button()
    c.paint(shape(20, 20, rect(4, 4, 16, 16)), **RED)
    return c


def draw_next():
    # A bar, then a right-pointing triangle.
    c = button()
    c.paint(shape(20, 20, rect(3, 4, 6, 16)), **BLACK)
    c.paint(shape(20, 20, polygon([(7.5, 3.5), (7.5, 16.5), (17, 10)])), **BLACK)
    return c


def draw_previous():
    # A left-pointing triangle, then a bar.
    c = button()
    c.paint(shape(20, 20, polygon([(12.5, 3.5), (12.5, 16.5), (3, 10)])), **BLACK)
    c.paint(shape(20, 20, rect(14, 4, 17, 16)), **BLACK)
    return c


def draw_open():
    # An open yellow folder with a sheet of paper in it.
    c = button()
    brown = "#5C4000"
    c.paint(shape(20, 20, union(rect(1, 4, 17, 17), rect(1, 2, 8, 5))),
            fill="#D0A818", outline=brown, light="#F0D060", dark="#A88000")
    c.paint(shape(20, 20, rect(4, 5, 15, 10)), fill="#FFFFFF", outline="#808080")
    c.paint(shape(20, 20, polygon([(5, 8), (19.5, 8), (16.5, 17.5), (1, 17.5)])),
            fill="#F8D830", outline=brown, light="#FFF4A0", dark="#D0A810")
    return c


def draw_settings():
    # A red toolbox: grey handle, lid seam and a latch.
    c = button()
    c.paint(shape(20, 20, minus(rect(6, 3, 14, 9), rect(8, 5, 12, 9))),
            fill="#A0A0A0", outline="#202020", light="#E0E0E0", dark="#606060")
    c.paint(shape(20, 20, rect(1, 8, 19, 18)), **RED)
    for x in range(2, 18):
        c.set(x, 11, "#700000")
    c.paint(shape(20, 20, rect(8, 10, 12, 14)), fill="#F0D040", outline="#404040")
    return c


def draw_viewqueue():
    # A list on a page with a folded corner, and a pen lying across it.
    c = button()
    page = minus(rect(2, 1, 14, 19), polygon([(10.5, 0), (15, 0), (15, 4.5)]))
    c.paint(shape(20, 20, page), fill="#FFFFFF", outline="#404040")
    c.paint(shape(20, 20, polygon([(10, 1), (10, 5.5), (14.5, 5.5)])), fill="#C0C0C0", outline="#404040")
    for y in (7, 10, 13, 16):
        c.set(4, y, "#2040C0")
        for x in range(6, 11 if y != 16 else 8):
            c.set(x, y, "#606060")
    c.paint(shape(20, 20, capsule(18.3, 3.7, 11.5, 12.5, 1.7)),
            fill="#3868E8", outline="#102060", light="#90B0FF", dark="#2048B0")
    c.paint(shape(20, 20, polygon([(10.0, 10.8), (13.0, 13.2), (8.3, 16.6)])), fill="#E8C888", outline="#604820")
    c.set(8, 16, "#000000")
    return c


def draw_shredder():
    # A sheet goes into a shredder at the top and leaves it as strips below.
    c = button()
    c.paint(shape(20, 20, rect(5, 1, 15, 9)), fill="#FFFFFF", outline="#606060")
    for y in (3, 5):
        for x in range(7, 13):
            c.set(x, y, "#A0A0A0")
    c.paint(shape(20, 20, rect(1, 7, 19, 14)),
            fill="#686868", outline="#202020", light="#B0B0B0", dark="#484848")
    for x in range(4, 16):
        c.set(x, 8, "#000000")
    c.set(16, 11, "#30E040")
    for x, end in zip(range(5, 15, 2), (18, 19, 17, 19, 18)):
        for y in range(14, end):
            c.set(x, y, "#FFFFFF")
            c.set(x + 1, y, "#A0A0A0")
    return c


def draw_mixer():
    # A grey loudspeaker with two sound waves.
    c = button()
    grey = dict(fill="#A8A8A8", outline="#303030", light="#E8E8E8", dark="#707070")
    c.paint(shape(20, 20, rect(2, 7, 7, 13)), **grey)
    c.paint(shape(20, 20, polygon([(6, 7), (12, 2.5), (12, 17.5), (6, 13)])), **grey)
    wave = shape(20, 20, union(arc(11, 10, 4.0, 1.3, -50, 50), arc(11, 10, 7.0, 1.3, -55, 55)))
    c.paint(wave, fill="#505050")
    return c


# ---- The Players page's two 14 x 14 arrows ----------------------------------

ARROW = dict(fill="#2050C8", outline="#102050", light="#90B0F0", dark="#183890")


def draw_arrow_right():
    # From the extension field to "Add": a shaft and a head pointing right.
    c = Canvas(14, 14)
    c.paint(shape(14, 14, union(rect(1, 5, 8, 9), polygon([(7, 1), (13.5, 7), (7, 13)]))), **ARROW)
    return c


def draw_arrow_down():
    # From "Add" to the extension list: the same arrow pointing down.
    c = Canvas(14, 14)
    c.paint(shape(14, 14, union(rect(5, 1, 9, 8), polygon([(1, 7), (7, 13.5), (13, 7)]))), **ARROW)
    return c


# ---- The About page's 40 x 40 loudspeakers ------------------------------------


def draw_speaker_right():
    # A loudspeaker facing right with three sound waves. Its static is 32
    # pixels high and shows the middle of the picture, so rows 0-3 and 36-39
    # stay empty.
    c = Canvas(40, 40)
    body = dict(fill="#8890A0", outline="#202430", light="#D8DCE8", dark="#505868")
    cone = dict(fill="#B8C0D0", outline="#202430", light="#F0F4FF", dark="#707890")
    c.paint(shape(40, 40, rect(3, 14, 12, 26)), **body)
    c.paint(shape(40, 40, polygon([(11, 14), (22, 6), (22, 34), (11, 26)])), **cone)
    waves = union(arc(21, 20, 6.0, 1.6, -45, 45), arc(21, 20, 10.5, 1.6, -50, 50),
                  arc(21, 20, 15.0, 1.6, -52, 52))
    c.paint(shape(40, 40, waves), fill="#2050D0")
    return c


def draw_speaker_left():
    # The same loudspeaker facing left.
    c = draw_speaker_right()
    for row in c.px:
        row.reverse()
    return c


# ---- The 32 x 32 icon -------------------------------------------------------

FONT = {  # capitals for the file-format labels, 5 rows high
    "M": ["X...X", "XX.XX", "X.X.X", "X...X", "X...X"],
    "W": ["X...X", "X...X", "X.X.X", "X.X.X", ".X.X."],
    "P": ["XX.", "X.X", "XX.", "X..", "X.."],
    "3": ["XX.", "..X", ".X.", "..X", "XX."],
    "A": [".X.", "X.X", "XXX", "X.X", "X.X"],
    "V": ["X.X", "X.X", "X.X", "X.X", ".X."],
}


def text(c, x, y, s, colour):
    for ch in s:
        for row, bits in enumerate(FONT[ch]):
            for col, b in enumerate(bits):
                if b == "X":
                    c.set(x + col, y + row, colour)
        x += len(FONT[ch][0]) + 1


def draw_icon():
    c = Canvas(32, 32)
    c.paint(shape(32, 32, rect(0, 1, 32, 31)),
            fill="#B8B8B8", outline="#000000", light="#FFFFFF", dark="#707070")
    # Two beamed notes on the left.
    note = union(ellipse(4.6, 17.0, 2.6, 1.9, 20), ellipse(11.2, 13.8, 2.6, 1.9, 20),
                 rect(6.6, 5.5, 7.7, 17.0), rect(13.2, 3.5, 14.3, 13.8),
                 polygon([(6.6, 5.5), (14.3, 3.5), (14.3, 5.7), (6.6, 7.7)]))
    c.paint(shape(32, 32, note), fill="#000000")
    # File-format labels on the right.
    for y, label, bg in ((4, "MP3", "#2040B0"), (12, "WAV", "#B02020")):
        c.paint(shape(32, 32, rect(15, y, 30, y + 7)), fill=bg)
        text(c, 16, y + 1, label, "#FFFFFF")
    # A row of raised transport buttons: previous, play, stop, next.
    for i in range(4):
        x0 = 2 + i * 7
        for y in range(20, 29):
            for x in range(x0, x0 + 7):
                top_left = x == x0 or y == 20
                bottom_right = x == x0 + 6 or y == 28
                c.set(x, y, "#FFFFFF" if top_left and not bottom_right else
                      "#505050" if bottom_right else "#D0D0D0")
    glyphs = [  # columns of (button, column, first row, height, colour)
        [(0, 1, 24, 1), (0, 2, 23, 3), (0, 3, 22, 5), (0, 5, 22, 5)],
        [(1, 2, 22, 5), (1, 3, 23, 3), (1, 4, 24, 1)],
        [(2, 2, 23, 3), (2, 3, 23, 3), (2, 4, 23, 3)],
        [(3, 1, 22, 5), (3, 3, 22, 5), (3, 4, 23, 3), (3, 5, 24, 1)],
    ]
    for colour, cols in zip(("#000000", "#10A020", "#E02018", "#000000"), glyphs):
        for b, col, y0, n in cols:
            for y in range(y0, y0 + n):
                c.set(2 + b * 7 + col, y, colour)
    return c


# ---- The 331 x 108 grey marble background -------------------------------------


def lattice(ix, iy, seed):
    n = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy, seed) + sx * (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed))
    b = lattice(ix, iy + 1, seed) + sx * (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed))
    return a + sy * (b - a)


def fbm(x, y, seed, octaves=5):
    total, amp, norm = 0.0, 1.0, 0.0
    for _ in range(octaves):
        total += amp * value_noise(x, y, seed)
        norm += amp
        x, y, amp, seed = x * 2.03, y * 2.03, amp * 0.5, seed + 17
    return total / norm


def draw_background():
    w, h = 331, 108
    levels = 16
    grey = ["#%02X%02X%02X" % ((v,) * 3) for v in (int(0x62 + i * (0xDA - 0x62) / (levels - 1)) for i in range(levels))]
    c = Canvas(w, h)
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    for y in range(h):
        for x in range(w):
            turb = fbm(x / 60.0, y / 60.0, 7)
            vein1 = (1.0 - abs(math.sin(x * 0.022 + y * 0.060 + 6.0 * turb))) ** 4
            turb2 = fbm(x / 30.0, y / 30.0, 33)
            vein2 = (1.0 - abs(math.sin(x * 0.050 - y * 0.030 + 5.0 * turb2))) ** 10
            cloud = fbm(x / 90.0, y / 90.0, 55, 3)
            mottle = fbm(x / 10.0, y / 10.0, 91, 3)
            g = 0.60 + 0.45 * (cloud - 0.5) + 0.20 * (mottle - 0.5) - 0.40 * vein1 - 0.25 * vein2 + 0.12
            g = max(0.0, min(1.0, g)) * (levels - 1)
            i = int(g + (bayer[y % 4][x % 4] + 0.5) / 16.0 - 0.5)
            c.set(x, y, grey[max(0, min(levels - 1, i))])
    return c


# ---- Output ------------------------------------------------------------------

PICTURES = [
    # file, array name, description, drawing
    ("close", "Close button: red X", draw_close),
    ("open", "Open button: yellow folder", draw_open),
    ("settings", "Settings button: red toolbox", draw_settings),
    ("viewqueue", "View Queue button: document list with a pen", draw_viewqueue),
    ("shredder", "Delete button: shredder", draw_shredder),
    ("mixer", "Mixer button: grey loudspeaker", draw_mixer),
    ("next", "Next button: bar followed by a right-pointing triangle", draw_next),
    ("stop", "Stop button: red square", draw_stop),
    ("play", "Play button: green right-pointing triangle", draw_play),
    ("previous", "Previous button: left-pointing triangle followed by a bar", draw_previous),
    ("speakerright", "About page: loudspeaker facing right", draw_speaker_right),
    ("speakerleft", "About page: loudspeaker facing left", draw_speaker_left),
    ("background", "Control window background: grey marble, 16 colours", draw_background),
    ("arrowright", "Players page: arrow pointing right", draw_arrow_right),
    ("arrowdown", "Players page: arrow pointing down", draw_arrow_down),
    ("icon", "Program icon: grey panel, music note, format labels, transport buttons", draw_icon),
]

CODES = " .+@#$%&*=-;>,')!~^"


def to_xpm(name, desc, c):
    colours = []
    for row in c.px:
        for p in row:
            if p not in colours:
                colours.append(p)
    # Transparent first, the others sorted, so a small change in a drawing
    # gives a small diff.
    colours.sort(key=lambda p: "" if p is None else p)
    if len(colours) > 16:
        raise SystemExit("%s: %d colours, at most 16 allowed" % (name, len(colours)))
    if name == "background":
        codes = "0123456789ABCDEF"
    else:
        codes = CODES if None in colours else CODES[1:]
    code = {p: codes[i] for i, p in enumerate(colours)}
    lines = ["/* XPM */", "/* %s. Drawn by scripts/make_bitmaps.py. */" % desc,
             "static const char* const %s_xpm[] = {" % name,
             '"%d %d %d 1",' % (c.w, c.h, len(colours))]
    for p in colours:
        lines.append('"%s c %s",' % (code[p], "None" if p is None else p))
    rows = ['"%s"' % "".join(code[p] for p in row) for row in c.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    return "\n".join(lines) + "\n"


def rgba(c):
    def one(p):
        if p is None:
            return (0, 0, 0, 0)
        return (int(p[1:3], 16), int(p[3:5], 16), int(p[5:7], 16), 255)

    return [[one(p) for p in row] for row in c.px]


def scale(img, size):
    """Nearest-neighbour up to a multiple of the size, then a box filter
    down (premultiplied alpha), so the pixel drawing stays crisp."""
    h, w = len(img), len(img[0])
    f = max(1, -(-size * 2 // w)) if size % w else size // w
    big = [[img[y // f][x // f] for x in range(w * f)] for y in range(h * f)]
    bw = w * f
    out = []
    for oy in range(size):
        row = []
        y0, y1 = oy * bw // size, (oy + 1) * bw // size
        for ox in range(size):
            x0, x1 = ox * bw // size, (ox + 1) * bw // size
            r = g = b = a = 0
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    pr, pg, pb, pa = big[yy][xx]
                    r, g, b, a = r + pr * pa, g + pg * pa, b + pb * pa, a + pa
            n = (y1 - y0) * (x1 - x0)
            row.append((r // a, g // a, b // a, a // n) if a else (0, 0, 0, 0))
        out.append(row)
    return out


def to_png(img):
    h, w = len(img), len(img[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def outputs():
    for name, desc, draw in PICTURES:
        c = draw()
        yield os.path.join(BITMAP_DIR, name + ".xpm"), to_xpm(name, desc, c).encode()
        if name == "icon":
            for size in ICON_SIZES:
                yield os.path.join(ICON_DIR, "tunewell-%d.png" % size), to_png(scale(rgba(c), size))


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path, data in outputs():
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            stale.append(os.path.relpath(path, ROOT))
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path, ROOT))
    if stale:
        print("out of date (run scripts/make_bitmaps.py):", " ".join(stale))
        sys.exit(1)


if __name__ == "__main__":
    main()

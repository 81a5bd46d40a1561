#!/usr/bin/env python3
"""Draws the info zone's LCD glyphs and writes them as XPM files.

Usage: scripts/make_glyphs.py [--check] [OUTDIR]   (default resources/glyphs)
--check compares the files with what the script draws and writes nothing.

Black background, lit segments bright green, unlit segments a dotted dim
green outline so that every digit cell shows a faint 8. The XPM files are C
arrays; resources/glyphs.cpp includes them.
"""
import os
import sys

BLACK, DIM, LIT = " ", ".", "#"
COLOURS = [(BLACK, "#000000"), (DIM, "#008000"), (LIT, "#00FF00")]


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[BLACK] * w for _ in range(h)]  # row 0 is the top

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def xpm(self, name):
        lines = ["/* XPM */", f"static const char* const {name}[] = {{"]
        lines.append(f'"{self.w} {self.h} {len(COLOURS)} 1",')
        lines += [f'"{ch} c {rgb}",' for ch, rgb in COLOURS]
        rows = ['"' + "".join(r) + '"' for r in self.px]
        lines += [r + "," for r in rows[:-1]] + [rows[-1]]
        lines.append("};")
        return "\n".join(lines) + "\n"


# ---- Seven-segment figures ----------------------------------------------------
#  aaa
# f   b
#  ggg
# e   c
#  ddd
SEGMENTS = {
    0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc",
    5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def tapered_segment(seg, left, right, top, mid, bottom):
    """Lit and ghost pixels of one segment, 3 pixels thick with pointed ends.

    left/right are the centre columns of the vertical segments, top/mid/bottom
    the centre rows of the horizontal ones. The ghost is every other pixel of
    the outline, placed symmetrically so that a blank cell shows an even 8.
    """
    lit, ghost = set(), set()
    if seg in "agd":
        cy = {"a": top, "g": mid, "d": bottom}[seg]
        x0, x1 = left + 2, right - 2
        lit |= {(x, cy) for x in range(x0, x1 + 1)}
        lit |= {(x, cy + dy) for x in range(x0 + 1, x1) for dy in (-1, 1)}
        ghost |= {(x0, cy), (x1, cy)}
        ghost |= {(x, cy + dy) for x in range(x0 + 1, x1, 2) for dy in (-1, 1)}
    else:
        cx = left if seg in "fe" else right
        y0, y1 = (top + 2, mid - 2) if seg in "fb" else (mid + 2, bottom - 2)
        lit |= {(cx, y) for y in range(y0, y1 + 1)}
        lit |= {(cx + dx, y) for y in range(y0 + 1, y1) for dx in (-1, 1)}
        ghost |= {(cx, y0), (cx, y1)}
        ghost |= {(cx + dx, y) for y in range(y0 + 1, y1, 2) for dx in (-1, 1)}
    return lit, ghost


def large_segment(seg):
    """One segment of a 21 x 25 cell."""
    return tapered_segment(seg, left=3, right=17, top=2, mid=12, bottom=22)


def small_segment(seg):
    """One segment of a 10 x 13 cell: plain lines one pixel thick."""
    left, right = 1, 7
    top, mid, bottom = 0, 6, 12
    if seg in "agd":
        y = {"a": top, "g": mid, "d": bottom}[seg]
        lit = [(x, y) for x in range(left + 1, right)]
    else:
        x = left if seg in "fe" else right
        y0, y1 = (top + 1, mid - 1) if seg in "fb" else (mid + 1, bottom - 1)
        lit = [(x, y) for y in range(y0, y1 + 1)]
    return set(lit), set(lit[::2])


def digit(w, h, segment, lit):
    p = Picture(w, h)
    for seg in "abcdefg":
        on, ghost = segment(seg)
        for x, y in on if seg in lit else ghost:
            p.set(x, y, LIT if seg in lit else DIM)
    return p


def large_digit(d):
    return digit(21, 25, large_segment, SEGMENTS[d] if d is not None else "")


def small_digit(d):
    return digit(10, 13, small_segment, SEGMENTS[d] if d is not None else "")


# ---- Colon and slash ------------------------------------------------------------
def colon(lit):
    p = Picture(10, 25)
    for top in (7, 15):  # two 4 x 4 dots with cut corners, around the middle row
        dot = {(x, y) for x in range(3, 7) for y in range(top, top + 4)}
        dot -= {(3, top), (6, top), (3, top + 3), (6, top + 3)}
        inner = {(x, y) for x in (4, 5) for y in (top + 1, top + 2)}
        for x, y in dot if lit else dot - inner:  # dim: the outline only
            p.set(x, y, LIT if lit else DIM)
    return p


def slash():
    p = Picture(10, 13)
    # A diagonal from the lower left to the upper right, two pixels per row.
    for y in range(1, 12):
        x = 2 + (11 - y) * 6 // 10
        p.set(x, y, LIT)
        p.set(x - 1, y, DIM)
        p.set(x + 1, y, DIM)
    return p


# ---- Labels: dim checkerboard with bright capital letters ----------------------------
FONT = {  # 5 x 7 capitals
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "G": [" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
}


def label(w, text):
    p = Picture(w, 10)
    for y in range(10):
        for x in range(w):
            if (x + y) % 2 == 0:
                p.set(x, y, DIM)
    width = len(text) * 6 - 1
    x0 = (w - width + 1) // 2
    letters = set()
    for i, ch in enumerate(text):
        for row, bits in enumerate(FONT[ch]):
            for col, b in enumerate(bits):
                if b == "#":
                    letters.add((x0 + i * 6 + col, 1 + row))
    # A black halo keeps the letters readable on the checkerboard.
    for x, y in letters:
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            p.set(x + dx, y + dy, BLACK)
    for x, y in letters:
        p.set(x, y, LIT)
    return p


# ---- The set, by resource id --------------------------------------------------------
def glyphs():
    out = [
        (8003, "colon_lit", colon(True)),
        (8004, "colon_dim", colon(False)),
        (8005, "queue_slash", slash()),
        (8006, "large_blank", large_digit(None)),
        (8030, "large_0", large_digit(0)),
        (8016, "small_blank", small_digit(None)),
        (8029, "small_0", small_digit(0)),
        (8026, "label_que", label(35, "QUE")),
        (8027, "label_playing", label(50, "PLAYING")),
        (8028, "label_stopped", label(50, "STOPPED")),
        (8031, "label_blank", label(50, "")),
    ]
    for d in range(1, 10):
        out.append((8016 - d, f"large_{d}", large_digit(d)))  # 8015 is 1 ... 8007 is 9
        out.append((8026 - d, f"small_{d}", small_digit(d)))  # 8025 is 1 ... 8017 is 9
    return sorted(out)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    outdir = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "glyphs")
    stale = []
    if not check:
        os.makedirs(outdir, exist_ok=True)
    for _id, name, pic in glyphs():
        path = os.path.join(outdir, name + ".xpm")
        text = pic.xpm(f"xpm_{name}")
        if check:
            try:
                with open(path) as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            with open(path, "w") as f:
                f.write(text)
    if stale:
        print("not what scripts/make_glyphs.py draws:", *stale, sep="\n  ")
        sys.exit(1)

if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the widget kit's own images: the folder glyph of the folder edit
(fedit.bmp, 14 x 12, 16 colours) and the hand and drag cursors (32 x 32,
monochrome). Run it from this folder after changing a picture below."""
import struct

# The open folder: K black, W white, G grey, . the transparent magenta.
FOLDER = [
    "..............",
    "..KKKK........",
    ".KWWWWK.......",
    ".KWGGGWKKKKK..",
    ".KWGGGGGGGGK..",
    ".KWGKKKKKKKKKK",
    ".KWKWWWWWWWWWK",
    ".KGKWGGGGGGGK.",
    ".KKWGGGGGGGK..",
    ".KKWGGGGGGGK..",
    ".KKKKKKKKKKK..",
    "..............",
]

# 16-colour palette of the usual system order; only four entries are used.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
INDEX = {"K": 0, "G": 7, "W": 15, ".": 13}


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = ((w * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        line = bytearray(stride)
        for x, ch in enumerate(row):
            v = INDEX[ch]
            line[x // 2] |= v << 4 if x % 2 == 0 else v
        pixels += bytes(line)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


# Cursors: X black, O white, anything else transparent.
HAND = [
    "      XX",
    "     XOOX",
    "     XOOX",
    "     XOOX",
    "     XOOX",
    "     XOOXXX",
    "     XOOXOOXXX",
    "     XOOXOOXOOXX",
    "  XX XOOXOOXOOXOX",
    " XOOXXOOOOOOOOXOX",
    " XOOOXOOOOOOOOOOX",
    "  XOOXOOOOOOOOOOX",
    "   XOOOOOOOOOOOOX",
    "   XOOOOOOOOOOOX",
    "    XOOOOOOOOOOX",
    "    XOOOOOOOOOX",
    "     XOOOOOOOOX",
    "     XOOOOOOOOX",
    "     XXXXXXXXXX",
]
DRAG = [
    "XX",
    "XOX",
    "XOOX",
    "XOOOX",
    "XOOOOX",
    "XOOOOOX",
    "XOOOOOOX",
    "XOOOOOOOX",
    "XOOOOOXXXX",
    "XOOXOOX",
    "XOX XOOX",
    "XX  XOOX",
    "     XOOX",
    "     XOOX    XXXXXXXXX",
    "      XX     XOOOOOOOX",
    "             XOOOOOOOX",
    "             XOOOOOOOX",
    "             XOOOOOOOX",
    "             XXXXXXXXX",
]


def place(art, hot, want):
    """Shifts the art so that its tip (0,0 of the art) lands at `want` minus
    the art's own hot spot offset."""
    dx, dy = want[0] - hot[0], want[1] - hot[1]
    grid = [[" "] * 32 for _ in range(32)]
    for y, row in enumerate(art):
        for x, ch in enumerate(row):
            if 0 <= x + dx < 32 and 0 <= y + dy < 32:
                grid[y + dy][x + dx] = ch
    return grid


def write_cur(path, grid, hot):
    w = h = 32
    xor_rows, and_rows = [], []
    for row in reversed(grid):
        xbits = abits = 0
        for x, ch in enumerate(row):
            bit = 1 << (31 - x)
            if ch == "O":
                xbits |= bit          # white: XOR 1, AND 0
            elif ch != "X":
                abits |= bit          # transparent: AND 1, XOR 0
        xor_rows.append(struct.pack(">I", xbits))
        and_rows.append(struct.pack(">I", abits))
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


write_bmp("fedit.bmp", FOLDER)
write_cur("sk_hand.cur", place(HAND, (6, 0), (6, 13)), (6, 16))
write_cur("sk_drag.cur", place(DRAG, (0, 0), (15, 16)), (15, 16))

#!/usr/bin/env python3
"""Generates Quenvar's bitmaps (BMP files under resources/bitmaps) and resources/quenvar.qrc.

Run from anywhere: python3 tools/make_bitmaps.py. Output is deterministic.
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
OUT = os.path.join(ROOT, "bitmaps")

# The standard 16-colour palette, as (red, green, blue).
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


def bmp(width, height, bits, palette, pixels):
    """A bottom-up BITMAPINFOHEADER BMP; pixels[y][x] are palette indices, top row first."""
    row_bytes = ((width * bits + 31) // 32) * 4
    image = bytearray()
    for y in reversed(range(height)):
        row = bytearray(row_bytes)
        for x in range(width):
            v = pixels[y][x]
            if bits == 4:
                row[x // 2] |= (v << 4) if x % 2 == 0 else v
            else:
                row[x] = v
        image += row
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(image), 0, 0, 0, 0)
    offset = 14 + len(header) + len(pal)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return file_header + header + pal + bytes(image)


def dib(width, height, pixels):
    """The 4-bit device-independent bitmap alone (header, palette, rows): no file header."""
    return bmp(width, height, 4, VGA, pixels)[14:]


def canvas(width, height, fill):
    return [[fill] * width for _ in range(height)]


def save(name, data):
    with open(os.path.join(OUT, name + ".bmp"), "wb") as f:
        f.write(data)


# ---- toolbar glyphs: 20 by 20 art, the normal and a disabled image side by side ----

ART_KEYS = {".": OLIVE, "k": BLACK, "g": GREY, "s": SILVER, "w": WHITE, "y": YELLOW,
            "b": BLUE, "n": NAVY, "r": RED, "m": MAROON, "t": TEAL, "e": GREEN}

GLYPHS = {
    "OPENBTN": [
        "....................",
        "....................",
        "....................",
        "..........kkk.......",
        ".........k...k.k....",
        "..............kk....",
        "..kkkk.......kkk....",
        ".kywyykkkkkkk.......",
        ".kwyywyywyywk.......",
        ".kywyywyywyyk.......",
        ".kwyywykkkkkkkkkk...",
        ".kywyykgggggggggk...",
        ".kwyykgggggggggk....",
        ".kywkgggggggggk.....",
        ".kyykgggggggggk.....",
        ".kykgggggggggk......",
        ".kkkkkkkkkkkk.......",
        "....................",
        "....................",
        "....................",
    ],
    "SAVEBTN": [
        "....................",
        "....................",
        "...kkkkkkkkkkkkkk...",
        "...kmkwwwwwwwwkmk...",
        "...kmkwwwwwwwwkmk...",
        "...kmkwwwwwwwwkmk...",
        "...kmkwwwwwwwwkmk...",
        "...kmkwwwwwwwwkmk...",
        "...kmmkkkkkkkkmmk...",
        "...kmmmmmmmmmmmmk...",
        "...kmmkkkkkkkkmmk...",
        "...kmmkssssskkmmk...",
        "...kmmkssssskkmmk...",
        "...kmmkssssskkmmk...",
        "...kmmkssssskkmmk...",
        "....kkkkkkkkkkkkk...",
        "....................",
        "....................",
        "....................",
        "....................",
    ],
    "CUTBTN": [
        "....................",
        "......k.....k.......",
        "......k.....k.......",
        "......k.....k.......",
        "......kk...kk.......",
        ".......k...k........",
        ".......kk.kk........",
        "........kkk.........",
        ".........k..........",
        "........nkn.........",
        ".......nn.nn........",
        "...nnnnn...nnnnn....",
        "..n...nn...nn...n...",
        "..n...n.....n...n...",
        "..n...n.....n...n...",
        "..n...n.....n...n...",
        "...nnn.......nnn....",
        "....................",
        "....................",
        "....................",
    ],
    "COPYBTN": [
        "....................",
        "..kkkkkkk...........",
        "..kwwwwwkk..........",
        "..kwkkkwkwk.........",
        "..kwwwwwkkkk........",
        "..kwkkkkkkkkkkk.....",
        "..kwwwwwknwwwwnn....",
        "..kwkkkkknwkkwnwn...",
        "..kwwwwwknwwwwnnnn..",
        "..kwkkkkknwkkkkkwn..",
        "..kwwwwwknwwwwwwwn..",
        "..kkkkkkknwkkkkkwn..",
        ".........nwwwwwwwn..",
        ".........nwkkkkkwn..",
        ".........nwwwwwwwn..",
        ".........nnnnnnnnn..",
        "....................",
        "....................",
        "....................",
        "....................",
    ],
    "PASTEBTN": [
        "....................",
        ".......kkkk.........",
        "..kkkkkkssskkkk.....",
        ".kyyyksgggsskyyk....",
        ".kyykssssssssyyk....",
        ".kyykkkkkkkkkyyk....",
        ".kyyyyyyyyyyyyyk....",
        ".kyyyyyynnnnnnnnn...",
        ".kyyyyyynwwwwwwnwn..",
        ".kyyyyyynwkkkkwnnnn.",
        ".kyyyyyynwwwwwwwwwn.",
        ".kyyyyyynwkkkkkkkwn.",
        ".kyyyyyynwwwwwwwwwn.",
        ".kyyyyyynwkkkkkkkwn.",
        ".kkkkkkknwwwwwwwwwn.",
        "........nnnnnnnnnnn.",
        "....................",
        "....................",
        "....................",
        "....................",
    ],
    "EXITBTN": [
        "....................",
        "....kkkkkkkkkkk.....",
        "....kggggggggkk.....",
        "....kggggggggkmk....",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmyk...",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmmk...",
        "....kggggggggkmk....",
        "....kggggggggkk.....",
        "....kkkkkkkkkkk.....",
        "....................",
        "....................",
        "....................",
    ],
}


def glyph(art):
    normal = [[ART_KEYS[c] for c in row] for row in art]
    # The disabled image: the shape embossed in grey with a white shadow, as greyed buttons look.
    disabled = canvas(20, 20, OLIVE)
    for y in range(20):
        for x in range(20):
            if normal[y][x] != OLIVE:
                if y + 1 < 20 and x + 1 < 20:
                    disabled[y + 1][x + 1] = WHITE
    for y in range(20):
        for x in range(20):
            if normal[y][x] in (BLACK, NAVY, MAROON, GREY, BLUE, RED, TEAL, GREEN):
                disabled[y][x] = GREY
    return [normal[y] + disabled[y] for y in range(20)]


def make_glyphs():
    for name, art in GLYPHS.items():
        assert len(art) == 20 and all(len(r) == 20 for r in art), name
        save(name, bmp(40, 20, 4, VGA, glyph(art)))


def make_icon():
    """The program's icon: a page of an INI file with a section header, under a magnifier."""
    px = canvas(32, 32, OLIVE)
    for y in range(2, 30):
        for x in range(5, 24):
            px[y][x] = WHITE
    for x in range(5, 24):
        px[2][x] = px[29][x] = BLACK
    for y in range(2, 30):
        px[y][5] = px[y][23] = BLACK
    for y, (x0, x1, colour) in zip(range(6, 28, 3), [(7, 20, NAVY), (8, 18, BLACK), (8, 20, BLACK),
                                                      (7, 17, NAVY), (8, 19, BLACK), (8, 16, BLACK),
                                                      (8, 20, BLACK), (8, 14, BLACK)]):
        for x in range(x0, x1):
            px[y][x] = colour
    for y in range(5, 8):   # the brackets of the headers
        px[y][7] = px[y][20] = NAVY
    for y in range(15, 18):
        px[y][7] = px[y][17] = NAVY
    cx, cy, r = 21, 20, 6  # magnifier
    for y in range(32):
        for x in range(32):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= (r - 1) ** 2:
                px[y][x] = AQUA if (x + y) % 2 else WHITE
            elif d <= (r + 1) ** 2:
                px[y][x] = NAVY
    for i in range(6):
        for t in range(3):
            x, y = cx + 5 + i + t - 1, cy + 5 + i
            if 0 <= x < 32 and 0 <= y < 32:
                px[y][x] = MAROON
    save("QUENVAR", bmp(32, 32, 4, VGA, px))


GENERATORS = [make_glyphs, make_icon]


def write_qrc():
    names = sorted(f for f in os.listdir(OUT) if f.endswith(".bmp"))
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', "  <qresource prefix=\"/\">"]
    lines += ["    <file>bitmaps/%s</file>" % n for n in names]
    lines += ["  </qresource>", "</RCC>", ""]
    with open(os.path.join(ROOT, "quenvar.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for generate in GENERATORS:
        generate()
    write_qrc()

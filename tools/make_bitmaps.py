#!/usr/bin/env python3
"""Generates Quenvar's bitmaps (BMP files under resources/bitmaps) and resources/quenvar.qrc,
which lists them and the hicolor theme's PNG icons.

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
    """The program's icon, from the design that the desktop icons share (make_icons.py)."""
    from make_icons import palette_pixels
    colours = {None: OLIVE, "black": BLACK, "maroon": MAROON, "navy": NAVY, "aqua": AQUA, "white": WHITE}
    save("QUENVAR", bmp(32, 32, 4, VGA, palette_pixels(colours)))


# ---- the LED pictures: 16 shapes by 4 looks, 13 by 13 device-independent bitmaps ----

N = 13
C = 6  # the centre pixel


def star_polygon():
    import math
    points = []
    for i in range(10):
        r = 6.6 if i % 2 == 0 else 2.8
        a = -math.pi / 2 + i * math.pi / 5
        points.append((6.5 + r * math.cos(a), 7.0 + r * math.sin(a)))
    return points


def inside_polygon(px, py, poly):
    inside = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


STAR = star_polygon()


def ellipse(x, y, rx, ry):
    return ((x - C) / rx) ** 2 + ((y - C) / ry) ** 2 <= 1.0


SHAPES = {
    # base name: membership test of a pixel (x, y)
    "QORUDMDLED": lambda x, y: abs(x - C) + abs(y - C) <= 6,
    "QORULPSLEDHRZ": lambda x, y: ellipse(x, y, 6.5, 3.6),
    "QORULPSLEDVRT": lambda x, y: ellipse(x, y, 3.6, 6.5),
    "QORUMONLEDLEFT": lambda x, y: ellipse(x, y, 6.5, 6.5) and not ellipse(x - 4.5, y, 5.0, 5.5),
    "QORUMONLEDRIGHT": lambda x, y: ellipse(x, y, 6.5, 6.5) and not ellipse(x + 4.5, y, 5.0, 5.5),
    "QORUPRLLEDBCK": lambda x, y: 2 <= y <= 10 and (y - 2) * 5 // 8 <= x <= (y - 2) * 5 // 8 + 7,
    "QORUPRLLEDFWT": lambda x, y: 2 <= y <= 10 and 5 - (y - 2) * 5 // 8 <= x <= 12 - (y - 2) * 5 // 8,
    "QORUPNTLED": lambda x, y: inside_polygon(x + 0.5, y + 0.5, STAR),
    "QORURNDLED": lambda x, y: ellipse(x, y, 6.5, 6.5),
    "QORURCTLEDHRZ": lambda x, y: 3 <= y <= 9,
    "QORURCTLEDVRT": lambda x, y: 3 <= x <= 9,
    "QORUSQRLED": lambda x, y: True,
    "QORUTRILEDDWN": lambda x, y: abs(x - C) * 2 <= 12 - y,
    "QORUTRILEDLEFT": lambda x, y: abs(y - C) * 2 <= x,
    "QORUTRILEDRIGHT": lambda x, y: abs(y - C) * 2 <= 12 - x,
    "QORUTRILEDUP": lambda x, y: abs(x - C) * 2 <= y,
}

LOOKS = ["", "3DUP", "3DDWN", "FLAT"]


def glint(face, lower_right):
    """A short diagonal stroke of three face pixels toward the upper left (or lower right)."""
    xs = [x for (x, y) in face]
    ys = [y for (x, y) in face]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    if lower_right:
        tx, ty = cx + (max(xs) - cx) / 2, cy + (max(ys) - cy) / 2
    else:
        tx, ty = cx - (cx - min(xs)) / 2, cy - (cy - min(ys)) / 2
    start = min(face, key=lambda p: ((p[0] - tx) ** 2 + (p[1] - ty) ** 2, p))
    stroke = [(start[0] + k, start[1] - k) for k in (-1, 0, 1)]
    return [p for p in stroke if p in face] or [start]


def led_pixels(test, look):
    inside = {(x, y) for y in range(N) for x in range(N) if test(x, y)}
    outline = {(x, y) for (x, y) in inside
               if any((x + dx, y + dy) not in inside for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))}
    face = inside - outline
    px = canvas(N, N, OLIVE)
    for (x, y) in inside:
        px[y][x] = GREY
    for (x, y) in face:
        px[y][x] = SILVER if (x + y) % 2 == 0 else GREY
    if look in ("", "3DUP"):
        for (x, y) in glint(face, lower_right=False):
            px[y][x] = WHITE
    elif look == "3DDWN":
        for (x, y) in glint(face, lower_right=True):
            px[y][x] = WHITE
    for (x, y) in outline:
        side = facing(x, y, inside)
        if (look == "3DUP" and side <= 0) or (look == "3DDWN" and side >= 0):
            px[y][x] = WHITE
    return px


def facing(x, y, inside):
    """Which side of the lamp a rim pixel faces: below 0 the upper left, above 0 the lower right.

    The outside pixels around it tell: when all of them lie up or to the left (or all down or to
    the right), that is its side, so an inner edge such as a moon's bite is lit like the outer edge
    that faces the same way. Where they lie on both sides (at a corner), its place on the diagonal
    through the centre decides, and a pixel on that diagonal counts to both sides.
    """
    sides = {dx + dy for dx in (-1, 0, 1) for dy in (-1, 0, 1) if (x + dx, y + dy) not in inside}
    if sides and max(sides) < 0:
        return -1
    if sides and min(sides) > 0:
        return 1
    return (x - C) + (y - C)


def make_leds():
    for base, test in SHAPES.items():
        for look in LOOKS:
            data = dib(N, N, led_pixels(test, look))
            assert len(data) == 208, (base, look, len(data))
            save(base + look, data)


# ---- the about box's logo: a name banner on a blue background, 588 by 118, 256 colours ----

FONT_5x7 = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "V": ["X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
}


def make_logo():
    width, height = 588, 118
    # 0..127: the blue of the background, dark to light; 128..255: white to light grey.
    palette = [(0, int(20 + i * 0.6), int(90 + i * 1.2)) for i in range(128)]
    palette += [(255 - i // 4, 255 - i // 4, 255 - i // 8) for i in range(128)]
    px = [[min(127, (x * 60) // width + (y * 50) // height) for x in range(width)] for y in range(height)]
    scale = 11
    text = "KOLVANE"
    text_w = len(text) * 6 * scale - scale
    left, top = (width - text_w) // 2, (height - 7 * scale) // 2
    for i, ch in enumerate(text):
        for row, bits in enumerate(FONT_5x7[ch]):
            for col, bit in enumerate(bits):
                if bit != "X":
                    continue
                for yy in range(scale):
                    for xx in range(scale):
                        x = left + (i * 6 + col) * scale + xx
                        y = top + row * scale + yy
                        px[y][x] = 128 + (yy * 40) // scale  # a soft sheen down each stroke
                        if y + 4 < height and x + 4 < width and px[y + 4][x + 4] < 128:
                            px[y + 4][x + 4] = 8  # shadow
    for x in range(width):  # a light rule above and below the name
        px[8][x] = px[height - 9][x] = 140
    save("KOLVANELOGO", bmp(width, height, 8, palette, px))


# ---- the wallpaper tile: 128 by 64, 16 greys, interlocking embossed shapes that repeat ----

def make_tile():
    import math
    width, height = 128, 64
    greys = [(i * 17, i * 17, i * 17) for i in range(16)]

    def bump(x, y):
        # Two offset rows of rounded cells, so that the shapes interlock like scales.
        fx, fy = (x % 32) - 16, (y % 32) - 16
        gx, gy = ((x + 16) % 32) - 16, ((y + 16) % 32) - 16
        a = max(0.0, 1.0 - math.hypot(fx, fy * 1.3) / 15.0)
        b = max(0.0, 1.0 - math.hypot(gx, gy * 1.3) / 15.0)
        return math.sqrt(max(a, b)) + 0.15 * math.sin(2 * math.pi * x / 128) * math.cos(2 * math.pi * y / 64)

    px = canvas(width, height, 8)
    for y in range(height):
        for x in range(width):
            slope = bump((x - 1) % width, (y - 1) % height) - bump((x + 1) % width, (y + 1) % height)
            px[y][x] = max(0, min(15, int(round(9 + slope * 9))))
    data = bmp(width, height, 4, greys, px)
    assert len(data) == 4214, len(data)
    save("MDITILE", data)


GENERATORS = [make_glyphs, make_icon, make_leds, make_logo, make_tile]


def theme_icons():
    """The PNG icons of the hicolor theme (made by make_icons.py), smallest first: the program
    sets its window icon at each of their sizes."""
    theme = os.path.join(ROOT, "icons", "hicolor")
    sizes = sorted((d for d in os.listdir(theme) if d.split("x")[0].isdigit()),
                   key=lambda d: int(d.split("x")[0]))
    return ["icons/hicolor/%s/apps/%s" % (d, f) for d in sizes
            for f in sorted(os.listdir(os.path.join(theme, d, "apps"))) if f.endswith(".png")]


def write_qrc():
    names = sorted(f for f in os.listdir(OUT) if f.endswith(".bmp"))
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', "  <qresource prefix=\"/\">"]
    lines += ["    <file>bitmaps/%s</file>" % n for n in names]
    lines += ["    <file>%s</file>" % n for n in theme_icons()]
    lines += ["  </qresource>", "</RCC>", ""]
    with open(os.path.join(ROOT, "quenvar.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for generate in GENERATORS:
        generate()
    write_qrc()

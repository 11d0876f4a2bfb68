#!/usr/bin/env python3
"""Generates Quenvar's desktop icon in the hicolor theme (resources/icons/hicolor).

The icon has one design: a page of an INI file with its section headers, under a magnifier,
laid out on a 32 by 32 grid. The same shapes give the program's 32 by 32, 16-colour bitmap
(make_bitmaps.py samples them at the pixel centres), the PNG icons at every theme size
(sampled several times per pixel, so that their edges are smooth) and the scalable SVG icon.

Run from anywhere: python3 tools/make_icons.py. Output is deterministic.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons", "hicolor")
ICON_NAME = "io.github.quenvar.Quenvar"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
GRID = 32

# Colours by their names in the standard 16-colour palette, as (red, green, blue).
RGB = {"black": (0, 0, 0), "maroon": (128, 0, 0), "navy": (0, 0, 128), "aqua": (0, 255, 255),
       "white": (255, 255, 255)}


class Rect:
    """The cells x0 <= x < x1, y0 <= y < y1 of the grid."""

    def __init__(self, x0, y0, x1, y1, colour):
        self.box, self.colour = (x0, y0, x1, y1), colour

    def contains(self, x, y):
        x0, y0, x1, y1 = self.box
        return x0 <= x < x1 and y0 <= y < y1

    def svg(self):
        x0, y0, x1, y1 = self.box
        return '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x0, y0, x1 - x0, y1 - y0,
                                                                         hex_colour(self.colour))


class Ring:
    """The points whose distance from the centre lies in (inner, outer]; inner 0 is a disc."""

    def __init__(self, cx, cy, inner, outer, colour):
        self.centre, self.inner, self.outer, self.colour = (cx, cy), inner, outer, colour
        self.box = (cx - outer, cy - outer, cx + outer, cy + outer)

    def contains(self, x, y):
        d = (x - self.centre[0]) ** 2 + (y - self.centre[1]) ** 2
        return (d > self.inner ** 2 or self.inner == 0) and d <= self.outer ** 2

    def svg(self):
        cx, cy = self.centre
        if self.inner == 0:
            return '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, self.outer, hex_colour(self.colour))
        return '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g"/>' % (
            cx, cy, (self.inner + self.outer) / 2, hex_colour(self.colour), self.outer - self.inner)


class Band:
    """A slanted bar: y0 <= y < y1 and lo <= x - y < hi."""

    def __init__(self, y0, y1, lo, hi, colour):
        self.rows, self.span, self.colour = (y0, y1), (lo, hi), colour
        self.box = (y0 + lo, y0, y1 + hi, y1)

    def contains(self, x, y):
        return self.rows[0] <= y < self.rows[1] and self.span[0] <= x - y < self.span[1]

    def svg(self):
        (y0, y1), (lo, hi) = self.rows, self.span
        points = [(y0 + lo, y0), (y0 + hi, y0), (y1 + hi, y1), (y1 + lo, y1)]
        return '<polygon points="%s" fill="%s"/>' % (" ".join("%g,%g" % p for p in points), hex_colour(self.colour))


def design():
    """The icon's shapes in painting order, each drawn over the ones before it."""
    shapes = [Rect(5, 2, 24, 30, "white")]
    shapes += [Rect(5, 2, 24, 3, "black"), Rect(5, 29, 24, 30, "black"),
               Rect(5, 2, 6, 30, "black"), Rect(23, 2, 24, 30, "black")]
    # The page's lines, every third row: two section headers in navy, their keys in black.
    lines = [(7, 20, "navy"), (8, 18, "black"), (8, 20, "black"), (7, 17, "navy"),
             (8, 19, "black"), (8, 16, "black"), (8, 20, "black"), (8, 14, "black")]
    for y, (x0, x1, colour) in zip(range(6, 28, 3), lines):
        shapes.append(Rect(x0, y, x1, y + 1, colour))
    for y0, right in ((5, 20), (15, 17)):  # the brackets of the headers
        shapes += [Rect(7, y0, 8, y0 + 3, "navy"), Rect(right, y0, right + 1, y0 + 3, "navy")]
    # The magnifier: a lens of aqua and white mixed, its navy rim and a maroon handle.
    shapes.append(Ring(21.5, 20.5, 0, 5, ("aqua", "white")))
    shapes.append(Ring(21.5, 20.5, 5, 7, "navy"))
    shapes.append(Band(25, 31, 0, 3, "maroon"))
    return shapes


def rgb(colour):
    """A colour name, or a pair of names mixed half and half."""
    if isinstance(colour, tuple):
        a, b = RGB[colour[0]], RGB[colour[1]]
        return tuple((p + q + 1) // 2 for p, q in zip(a, b))
    return RGB[colour]


def hex_colour(colour):
    return "#%02x%02x%02x" % rgb(colour)


def cells(size, samples, shapes):
    """For each of (size * samples) squared sample points, the top shape's index or -1."""
    n = size * samples
    step = GRID / n
    top = [[-1] * n for _ in range(n)]
    for index, shape in enumerate(shapes):
        x0, y0, x1, y1 = shape.box
        for j in range(max(0, int(y0 / step) - 1), min(n, int(y1 / step) + 2)):
            y = (j + 0.5) * step
            row = top[j]
            for i in range(max(0, int(x0 / step) - 1), min(n, int(x1 / step) + 2)):
                if shape.contains((i + 0.5) * step, y):
                    row[i] = index
    return top


def palette_pixels(colour_index):
    """The 32 by 32 picture, one sample at each pixel centre, as palette indices.

    colour_index maps a colour name to its palette index; a mixed colour alternates its two
    colours in a checkerboard, and the background is colour_index[None]."""
    shapes = design()
    top = cells(GRID, 1, shapes)
    pixels = []
    for y in range(GRID):
        row = []
        for x in range(GRID):
            if top[y][x] < 0:
                row.append(colour_index[None])
                continue
            colour = shapes[top[y][x]].colour
            if isinstance(colour, tuple):
                colour = colour[0] if (x + y) % 2 else colour[1]
            row.append(colour_index[colour])
        pixels.append(row)
    return pixels


def rounded(numerator, denominator):
    return (2 * numerator + denominator) // (2 * denominator)


def rgba_pixels(size):
    """The picture at size by size pixels, straight RGBA, each pixel the mean of its samples."""
    shapes = design()
    samples = 8 if size <= 32 else 4
    top = cells(size, samples, shapes)
    colours = [rgb(s.colour) for s in shapes]
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = covered = 0
            for j in range(y * samples, (y + 1) * samples):
                for i in range(x * samples, (x + 1) * samples):
                    k = top[j][i]
                    if k >= 0:
                        cr, cg, cb = colours[k]
                        r, g, b, covered = r + cr, g + cg, b + cb, covered + 1
            if covered:
                area = samples * samples
                row.append((rounded(r, covered), rounded(g, covered), rounded(b, covered),
                            rounded(255 * covered, area)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png(pixels):
    """An 8-bit RGBA PNG without ancillary chunks."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw += bytes(p)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        chunk(b"IEND", b"")


def svg():
    body = "\n".join("  " + s.svg() for s in design())
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s\n</svg>\n') % (GRID, GRID, GRID, GRID, body)


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_icons():
    for size in SIZES:
        write("%dx%d/apps/%s.png" % (size, size, ICON_NAME), png(rgba_pixels(size)))
    write("scalable/apps/%s.svg" % ICON_NAME, svg().encode("utf-8"))


if __name__ == "__main__":
    make_icons()

#!/usr/bin/env python3
"""Writes the pictures of the from-png example into examples/from-png/art/:
the PNG and GIF files a skin author's drawing tools save, which the compile
converts into the BMP and AVI files the client reads.

Standard library only (zlib for PNG, a small LZW coder for GIF). The output
is deterministic, so running the script again reproduces the committed
files byte for byte.
"""

import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "from-png", "art")

DUSK = (40, 24, 62)
PLUM = (112, 58, 120)
ROSE = (236, 150, 128)
CREAM = (252, 236, 212)
INK = (30, 20, 40)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_file(width, height, colour_type, rows, palette=None):
    """A PNG of 8-bit samples: rows are bytes of one row each, top-down."""
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = b"".join(b"\0" + row for row in rows)
    chunks = [png_chunk(b"IHDR", header)]
    if palette is not None:
        chunks.append(png_chunk(b"PLTE", b"".join(bytes(c) for c in palette)))
    chunks.append(png_chunk(b"IDAT", zlib.compress(data, 9)))
    chunks.append(png_chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def rgb_png(width, height, colour_at):
    rows = [b"".join(bytes(colour_at(x, y)) for x in range(width)) for y in range(height)]
    return png_file(width, height, 2, rows)


def gif_image_data(indices, bits):
    """LZW data that the table never outgrows: a clear code before every
    run of (2 ** bits - 2) literals keeps every code bits + 1 wide."""
    clear, end = 1 << bits, (1 << bits) + 1
    width = bits + 1
    codes = []
    run = (1 << bits) - 2
    for at in range(0, len(indices), run):
        codes.append(clear)
        codes.extend(indices[at:at + run])
    codes.append(end)
    packed, acc, count = bytearray(), 0, 0
    for code in codes:
        acc |= code << count
        count += width
        while count >= 8:
            packed.append(acc & 0xFF)
            acc >>= 8
            count -= 8
    if count:
        packed.append(acc)
    blocks = b"".join(bytes([len(packed[i:i + 255])]) + bytes(packed[i:i + 255])
                      for i in range(0, len(packed), 255))
    return bytes([bits]) + blocks + b"\0"


def gif_file(width, height, palette, frames, delay_cs):
    """An animated GIF that loops: each frame a list of rows of indices."""
    bits = max(2, (len(palette) - 1).bit_length())
    table = b"".join(bytes(c) for c in palette) + b"\0\0\0" * ((1 << bits) - len(palette))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0) + table
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        out += b"\x21\xf9\x04" + struct.pack("<BHBB", 0, delay_cs, 0, 0)
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        out += gif_image_data([i for row in frame for i in row], bits)
    return out + b"\x3b"


def main_graphics():
    """480 x 372: a dusk gradient (a gradient shows what --dither does) with
    a cream frame and two panels."""
    width, height = 480, 372
    panels = [(20, 44, 460, 124), (20, 140, 460, 352)]

    def colour(x, y):
        if x < 6 or y < 6 or x >= width - 6 or y >= height - 6:
            return CREAM
        for left, top, right, bottom in panels:
            if left <= x < right and top <= y < bottom:
                edge = x in (left, right - 1) or y in (top, bottom - 1)
                return ROSE if edge else mix(CREAM, ROSE, (y - top) / (bottom - top) * 0.4)
        return mix(DUSK, PLUM, (x + y) / (width + height))

    return rgb_png(width, height, colour)


def toolbars():
    """Four 24 x 72 toolbar pictures: a round glyph, normal, hot, pressed
    and disabled."""
    looks = [(PLUM, CREAM), (ROSE, CREAM), (DUSK, ROSE), ((128, 128, 128), (200, 200, 200))]

    def colour(x, y):
        back, glyph = looks[x // 24]
        cx, cy = x % 24 - 11.5, y - 35.5
        return glyph if cx * cx + cy * cy <= 64 else back

    return rgb_png(96, 72, colour)


def menu_pictures():
    """Three 32 x 32 menu pictures as a palette PNG: a square, a diamond and
    a cross on cream."""
    palette = [CREAM, PLUM, ROSE, INK]

    def index(x, y):
        n, px, py = x // 32, x % 32 - 15.5, y - 15.5
        inside = [max(abs(px), abs(py)) <= 10, abs(px) + abs(py) <= 12,
                  min(abs(px), abs(py)) <= 3 and max(abs(px), abs(py)) <= 12][n]
        return 1 + n if inside else 0

    rows = [bytes(index(x, y) for x in range(96)) for y in range(32)]
    return png_file(96, 32, 3, rows, palette)


def item_pictures():
    """Four 16 x 16 item markers in grey (a grey PNG): rings of growing
    size."""
    rows = []
    for y in range(16):
        row = bytearray()
        for x in range(64):
            r = math.hypot(x % 16 - 7.5, y - 7.5)
            row.append(60 if abs(r - (2 + 1.5 * (x // 16))) < 1 else 230)
        rows.append(bytes(row))
    return png_file(64, 16, 0, rows)


def spinner_gif(width, height, frames):
    """A busy animation: a ring of dots, one bright dot going round."""
    palette = [CREAM, PLUM, ROSE]
    radius = min(width, height) / 2 - 3
    dots = 8
    out = []
    for n in range(frames):
        rows = []
        for y in range(height):
            row = []
            for x in range(width):
                index = 0
                for d in range(dots):
                    angle = 2 * math.pi * d / dots
                    cx = width / 2 + radius * math.cos(angle)
                    cy = height / 2 + radius * math.sin(angle)
                    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 2.5:
                        index = 2 if d == n % dots else 1
                row.append(index)
            rows.append(row)
        out.append(rows)
    return gif_file(width, height, palette, out, 8)


def netget_gif():
    """Six 16 x 16 frames for the NETGET effect: a white drop falling into a
    bowl, on black (the dots are lit where the picture is bright)."""
    frames = []
    for n in range(6):
        rows = []
        for y in range(16):
            row = []
            for x in range(16):
                drop = (x - 7.5) ** 2 + (y - (1.5 + 2 * n)) ** 2 <= 3
                bowl = y >= 12 and (y == 15 or x in (2, 13))
                row.append(1 if drop or bowl else 0)
            rows.append(row)
        frames.append(rows)
    return gif_file(16, 16, [(0, 0, 0), (255, 255, 255)], frames, 10)


def main():
    os.makedirs(HERE, exist_ok=True)
    files = {
        "main.png": main_graphics(),
        "toolbars.png": toolbars(),
        "menupics.png": menu_pictures(),
        "itempics.png": item_pictures(),
        "large.gif": spinner_gif(50, 54, 8),
        "small.gif": spinner_gif(35, 13, 8),
        "netget.gif": netget_gif(),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()

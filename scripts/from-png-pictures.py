#!/usr/bin/env python3
"""Draws the README's pictures of the from-png example, before and after:
the main bitmap as the compile makes it (the 16-bit BMP, 5-6-5 dithered as
the example's manifest asks, shown as a PNG), a
close-up of its gradient drawn, converted and converted with --dither, and
the NETGET effect's converted picture running in the preview.

Usage: from-png-pictures.py <tessaly-style>   (writes into docs/)
Standard library only.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(ROOT, "examples", "from-png")
DOCS = os.path.join(ROOT, "docs")


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def write_png(path, width, height, pixels):
    """pixels: rows top-down of (r, g, b)."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    data = (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def read_own_png(path):
    """An 8-bit RGB PNG whose rows are all unfiltered, as make-from-png.py
    writes them."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    return [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(width)]
            for y in range(height)]


def widen(value, bits):
    """A channel of `bits` bits as 8 bits, its bits repeated."""
    value <<= 8 - bits
    return value | (value >> bits)


def read_bmp16(path):
    """A bottom-up 16-bit BMP (5-5-5, or 5-6-5 with bit fields) as rows of
    (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack("<I", data[10:14])
    width, height = struct.unpack("<ii", data[18:26])
    compression, = struct.unpack("<I", data[30:34])
    green = 6 if compression == 3 else 5
    stride = (width * 2 + 3) // 4 * 4
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * stride
        row = []
        for x in range(width):
            v, = struct.unpack("<H", data[start + 2 * x:start + 2 * x + 2])
            row.append((widen(v >> (5 + green), 5), widen((v >> 5) & ((1 << green) - 1), green),
                        widen(v & 31, 5)))
        rows.append(row)
    return rows


def close_up(rows, left, top, width, height, zoom):
    return [[rows[top + y // zoom][left + x // zoom] for x in range(width * zoom)]
            for y in range(height * zoom)]


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        plain, dithered = os.path.join(work, "plain.bmp"), os.path.join(work, "dithered.bmp")
        stored = os.path.join(work, "stored.bmp")
        source = os.path.join(EXAMPLE, "art", "main.png")
        subprocess.run([tool, "convert", source, "--as", "bitmap", "-o", plain], check=True)
        subprocess.run([tool, "convert", source, "--as", "bitmap", "--dither", "-o", dithered],
                       check=True)
        # What the example's manifest asks for: 5-6-5, dithered.
        subprocess.run([tool, "convert", source, "--as", "bitmap", "--rgb", "565", "--dither",
                        "-o", stored], check=True)
        drawn, converted, smooth = read_own_png(source), read_bmp16(plain), read_bmp16(dithered)
        in_style = read_bmp16(stored)
    write_png(os.path.join(DOCS, "from-png-bitmap.png"), 480, 372, in_style)
    # The gradient's close-up: drawn, 5-5-5, 5-5-5 dithered, side by side.
    zoom, width, height, gap = 4, 48, 40, 8
    panels = [close_up(p, 200, 300, width, height, zoom) for p in (drawn, converted, smooth)]
    sheet = []
    for y in range(height * zoom):
        row = []
        for n, panel in enumerate(panels):
            row += panel[y] + ([(255, 255, 255)] * gap if n < 2 else [])
        sheet.append(row)
    write_png(os.path.join(DOCS, "from-png-dither.png"), len(sheet[0]), len(sheet), sheet)
    subprocess.run([tool, "preview", os.path.join(EXAMPLE, "from-png.json"), "NETGET",
                    "--ticks", "24", "-o", os.path.join(DOCS, "from-png-netget.gif")], check=True)


if __name__ == "__main__":
    main()

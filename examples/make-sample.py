#!/usr/bin/env python3
"""Writes the sample style's component files into examples/sample/.

Standard library only. The output is deterministic, so running the script
again reproduces the committed files byte for byte.
"""

import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample")

NAVY = (18, 38, 74)
SEA = (38, 92, 150)
FOAM = (214, 232, 244)
BRASS = (196, 152, 62)
WHITE = (255, 255, 255)


def bmp_file(width, height, bits, pixel_rows, palette=b""):
    """A BMP file: 14-byte file header, 40-byte info header, palette, rows.

    pixel_rows holds the rows top-down as packed bytes; they are stored
    bottom-up and padded to four bytes, as uncompressed BMPs are."""
    stride = (width * bits + 31) // 32 * 4
    body = b"".join(row.ljust(stride, b"\0") for row in reversed(pixel_rows))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(body), 2835, 2835,
                       len(palette) // 4, 0)
    header = b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset)
    return header + info + palette + body


def rgb24_rows(width, height, colour_at):
    return [b"".join(bytes(reversed(colour_at(x, y))) for x in range(width))
            for y in range(height)]


def mix(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def main_graphics():
    """480x372, 16 bits per pixel (5-5-5), uncompressed: a sea-blue gradient
    with a brass frame and three lighter panels."""
    width, height = 480, 372
    panels = [(16, 40, 464, 120), (16, 136, 232, 356), (248, 136, 464, 356)]

    def colour(x, y):
        if x < 4 or y < 4 or x >= width - 4 or y >= height - 4 or 28 <= y < 32:
            return BRASS
        for left, top, right, bottom in panels:
            if left <= x < right and top <= y < bottom:
                edge = x in (left, right - 1) or y in (top, bottom - 1)
                return BRASS if edge else mix(FOAM, WHITE, (y - top) / (bottom - top))
        return mix(NAVY, SEA, y / height)

    rows = []
    for y in range(height):
        row = b""
        for x in range(width):
            r, g, b = colour(x, y)
            row += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
        rows.append(row)
    return bmp_file(width, height, 16, rows)


def icon_strip(count, size_x, size_y, shape):
    """count pictures of size_x by size_y side by side, 24 bits per pixel."""
    def colour(x, y):
        index, cx = divmod(x, size_x)
        return shape(index, cx, y)
    return bmp_file(count * size_x, size_y, 24, rgb24_rows(count * size_x, size_y, colour))


def toolbar_shape(index, x, y):
    # Four 24x72 buttons: the same glyph in the normal, hot, pressed and
    # disabled looks, stacked with a caption bar below.
    faces = [SEA, mix(SEA, WHITE, 0.35), NAVY, (128, 128, 128)]
    if y >= 56:
        return BRASS if 4 <= x < 20 and 62 <= y < 66 else FOAM
    if abs(x - 12) + abs(y - 28) < 9:
        return WHITE
    return faces[index]


def item_shape(index, x, y):
    # Four 16x16 item markers: a dot, a square, a diamond and a ring.
    inside = [
        (x - 7.5) ** 2 + (y - 7.5) ** 2 < 20,
        3 <= x < 13 and 3 <= y < 13,
        abs(x - 7.5) + abs(y - 7.5) < 6,
        12 < (x - 7.5) ** 2 + (y - 7.5) ** 2 < 36,
    ][index]
    return BRASS if inside else FOAM


def menu_shape(index, x, y):
    # Four 32x32 menu pictures: horizontal bars in one to four rows.
    if 6 <= x < 26 and any(6 + 6 * row <= y < 10 + 6 * row for row in range(index + 1)):
        return NAVY
    return FOAM if (x + y) % 16 else mix(FOAM, SEA, 0.2)


def frame_strip():
    """A one-bit strip of four 16x16 frames (64x16): an arrow that walks down
    into a tray, for the NETGET effect. Index 1 is a lit dot."""
    width, height = 64, 16
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])

    def lit(x, y):
        frame, fx = divmod(x, 16)
        tray = y == 14 and 2 <= fx < 14 or fx in (2, 13) and 11 <= y < 15
        shaft = 7 <= fx < 9 and frame * 2 <= y < frame * 2 + 6
        head_row = frame * 2 + 6
        head = head_row <= y < head_row + 3 and abs(fx - 7.5) < 4 - (y - head_row)
        return tray or shaft or head

    rows = []
    for y in range(height):
        bits = 0
        for x in range(width):
            bits = bits << 1 | lit(x, y)
        rows.append(bits.to_bytes(width // 8, "big"))
    return bmp_file(width, height, 1, rows, palette)


def chunk(fourcc, data):
    padded = data + (b"\0" if len(data) % 2 else b"")
    return fourcc + struct.pack("<I", len(data)) + padded


def riff_list(kind, fourcc, items):
    return chunk(kind, fourcc + b"".join(items))


def spinner_avi(width, height, frames):
    """An uncompressed AVI: one 'vids' stream of 24-bit DIB frames at ten
    frames a second, no audio, with an index. Each frame shows a ring of
    dots with one bright dot that moves on by one place per frame."""
    stride = (width * 3 + 3) // 4 * 4
    frame_size = stride * height
    radius = min(width, height) / 2 - 3
    dots = 8

    def frame(n):
        def colour(x, y):
            for d in range(dots):
                angle = 2 * math.pi * d / dots
                cx = width / 2 + radius * math.cos(angle)
                cy = height / 2 + radius * math.sin(angle)
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 2.5:
                    return BRASS if d == n % dots else SEA
            return FOAM
        rows = rgb24_rows(width, height, colour)
        return b"".join(row.ljust(stride, b"\0") for row in reversed(rows))

    avih = struct.pack("<14I", 100000, frame_size * 10, 0, 0x10, frames, 0, 1, frame_size,
                       width, height, 0, 0, 0, 0)
    strh = (b"vids" + b"DIB " +
            struct.pack("<IHHIIIIIIiI", 0, 0, 0, 0, 1, 10, 0, frames, frame_size, -1, 0) +
            struct.pack("<hhhh", 0, 0, width, height))
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, frame_size, 0, 0, 0, 0)
    hdrl = riff_list(b"LIST", b"hdrl", [
        chunk(b"avih", avih),
        riff_list(b"LIST", b"strl", [chunk(b"strh", strh), chunk(b"strf", strf)]),
    ])
    movie_chunks = [chunk(b"00db", frame(n)) for n in range(frames)]
    index = b""
    offset = 4  # from the "movi" fourcc
    for data in movie_chunks:
        index += b"00db" + struct.pack("<III", 0x10, offset, frame_size)
        offset += len(data)
    movi = riff_list(b"LIST", b"movi", movie_chunks)
    return riff_list(b"RIFF", b"AVI ", [hdrl, movi, chunk(b"idx1", index)])


def text_file(lines):
    # The client reads these on Windows: CR LF line ends.
    return "".join(line + "\r\n" for line in lines).encode("ascii")


COLORS = ["StandardBk:255,255,255", "PanelBk:214,232,244", "PanelText:18,38,74",
          "Highlight:196,152,62", "HighlightText:255,255,255", "Disabled:128,128,128"]
METRICS = ["PanelBottomMargin:15", "PanelTopMargin:8", "ButtonHeight:24", "ToolbarGap:2",
           "FrameWidth:4"]
FONTS = ["RoomName:Arial,*14,BU", "PanelText:Tahoma,*11,", "Caption:Verdana,*12,B",
         "Hint:Tahoma,*10,I"]
SETTINGS = ["TranspPanelBut:0", "ShowToolbarText:1", "AnimateMenus:1", "RoundCorners:0"]


def main():
    os.makedirs(HERE, exist_ok=True)
    files = {
        "bitmap.bmp": main_graphics(),
        "toolbars.bmp": icon_strip(4, 24, 72, toolbar_shape),
        "itempics.bmp": icon_strip(4, 16, 16, item_shape),
        "menupics.bmp": icon_strip(4, 32, 32, menu_shape),
        "netget.bmp": frame_strip(),
        "colors.txt": text_file(COLORS),
        "metrics.txt": text_file(METRICS),
        "fonts.txt": text_file(FONTS),
        "settings.txt": text_file(SETTINGS),
        "large.avi": spinner_avi(50, 54, 8),
        "small.avi": spinner_avi(35, 13, 8),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()

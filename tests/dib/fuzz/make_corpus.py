#!/usr/bin/env python3
"""Writes the seed corpus of the BMP loader's fuzz target: valid pictures of
every accepted kind and broken ones of every kind the loader refuses."""
import os
import struct
import sys


def bmp(width, height, bits, colors=None, used=None, size_image=None, offset=None,
        header_size=40, compression=0, pixels=None, cut=None, magic=b"BM"):
    if colors is None:
        colors = (1 << bits) if bits <= 8 else 0
    stride = (bits * abs(width) + 31) // 32 * 4
    if pixels is None:
        pixels = bytes((i * 37 + 11) & 0xFF for i in range(stride * abs(height)))
    table = b"".join(struct.pack("<BBBB", (i * 85) & 0xFF, (i * 51) & 0xFF, (i * 17) & 0xFF, 0)
                     for i in range(colors))
    header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                         len(pixels) if size_image is None else size_image, 2835, 2835,
                         colors if used is None else used, 0)
    header += bytes(max(0, header_size - 40))
    start = 14 + len(header) + len(table)
    data = header + table + pixels
    file_header = magic + struct.pack("<IHHI", 14 + len(data), 0, 0,
                                      start if offset is None else offset)
    whole = file_header + data
    return whole if cut is None else whole[:cut]


CASES = {
    "valid_1bit_16x16": bmp(16, 16, 1),
    "valid_1bit_strip_160x16": bmp(160, 16, 1),
    "valid_4bit_7x3": bmp(7, 3, 4),
    "valid_8bit_5x4": bmp(5, 4, 8),
    "valid_8bit_used0": bmp(5, 4, 8, used=0),
    "valid_24bit_5x5": bmp(5, 5, 24),
    "valid_size_image_0": bmp(160, 16, 1, size_image=0),
    "valid_offset_0": bmp(16, 16, 1, offset=0),
    "valid_v4_header": bmp(9, 2, 8, header_size=108),
    "valid_v5_header": bmp(9, 2, 24, header_size=124),
    "valid_8bit_used_3": bmp(4, 4, 8, colors=3, used=3),
    "short_pixels": bmp(32, 16, 1, cut=70),
    "offset_past_end": bmp(16, 16, 1, offset=5000),
    "size_image_smaller": bmp(64, 64, 8, size_image=10),
    "size_image_huge": bmp(4, 4, 8, size_image=0xFFFFFFF0),
    "size_image_over_limit": bmp(4, 4, 8, size_image=16 * 1024 * 1024 + 1),
    "rows_at_limit": bmp(4096, 4096, 8, pixels=b"\0" * 64),
    "width_huge": bmp(0x7FFFFFFF, 1, 24, pixels=b"\0" * 16),
    "height_huge": bmp(8, 0x7FFFFFFF, 1, pixels=b"\0" * 16),
    "product_overflow": bmp(0x10000, 0x10001, 24, pixels=b"\0" * 16),
    "clr_used_huge": bmp(4, 4, 8, used=0xFFFFFFFF),
    "clr_used_257": bmp(4, 4, 8, used=257),
    "negative_height": bmp(8, -8, 1),
    "negative_width": bmp(-8, 8, 1, pixels=b"\0" * 32),
    "zero_height": bmp(8, 0, 1, pixels=b""),
    "bits_16": bmp(4, 4, 16),
    "bits_32": bmp(4, 4, 32),
    "bits_0": bmp(4, 4, 0, pixels=b"\0" * 16),
    "rle8": bmp(4, 4, 8, compression=1),
    "core_header": bmp(4, 4, 8, header_size=12),
    "header_size_20": bmp(4, 4, 8, header_size=20),
    "header_size_64": bmp(4, 4, 8, header_size=64),
    "foreign_type": bmp(4, 4, 8, magic=b"MB"),
    "short_file_header": b"BM\x10\x00\x00",
    "short_info_header": bmp(4, 4, 8, cut=40),
    "empty_after_type": b"BM",
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in CASES.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(data)
    print(f"{len(CASES)} files written to {out}")


if __name__ == "__main__":
    main()

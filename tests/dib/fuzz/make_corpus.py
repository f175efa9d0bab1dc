#!/usr/bin/env python3
"""Writes the seed corpus of the BMP loader's fuzz target: valid pictures of
every accepted kind (also those read by conversion: core and OS/2 headers,
top-down rows, 16 and 32 bits with or without bit fields, run-length data
with every escape) and broken ones of every kind the loader refuses."""
import os
import struct
import sys


def bmp(width, height, bits, colors=None, used=None, size_image=None, offset=None,
        header_size=40, compression=0, pixels=None, cut=None, magic=b"BM", masks=None):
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
    if header_size == 12:
        header = struct.pack("<IHHHH", 12, width & 0xFFFF, height & 0xFFFF, 1, bits)
        table = b"".join(table[i:i + 3] for i in range(0, len(table), 4))
    extra = b""
    if masks is not None and header_size >= 52:
        header += struct.pack("<" + "I" * len(masks), *masks)
    elif masks is not None:
        extra = struct.pack("<" + "I" * len(masks), *masks)
    header += bytes(max(0, header_size - len(header)))
    header = header[:header_size]
    table = extra + table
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
    # Headers and palette whole, the pixels missing: refused, never read as zeros.
    "no_pixels_60_of_190": bmp(32, 32, 1, cut=62),
    "cut_in_last_row": bmp(24, 4, 24, cut=14 + 40 + 3 * 72 + 70),
    "valid_last_row_padding_cut": bmp(8, 4, 1, cut=14 + 40 + 8 + 3 * 4 + 1),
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
    # Variants read by conversion into the canonical DIB.
    "valid_core_1bit": bmp(17, 3, 1, header_size=12),
    "valid_core_24bit": bmp(5, 3, 24, header_size=12),
    "valid_os2_64_4bit": bmp(9, 3, 4, header_size=64),
    "valid_os2_16_8bit": bmp(5, 2, 8, header_size=16),
    "valid_topdown_8bit": bmp(7, -5, 8),
    "valid_topdown_24bit": bmp(5, -4, 24),
    "valid_16bit_555": bmp(7, 3, 16),
    "valid_16bit_565_fields": bmp(7, 3, 16, compression=3, masks=[0xF800, 0x07E0, 0x1F]),
    "valid_16bit_v5_alpha": bmp(5, 4, 16, header_size=124, compression=3,
                                masks=[0x0F00, 0xF0, 0x0F, 0xF000]),
    "valid_32bit": bmp(5, 3, 32),
    "valid_32bit_v4_alpha": bmp(5, 3, 32, header_size=108, compression=3,
                                masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]),
    "valid_32bit_alphafields": bmp(5, 2, 32, compression=6,
                                   masks=[0xFF00, 0xFF0000, 0xFF000000, 0xFF]),
    "valid_32bit_topdown": bmp(3, -4, 32),
    "valid_8bit_short_palette": bmp(6, 2, 8, colors=4, used=0),
    "valid_rle8_escapes": bmp(8, 4, 8, colors=16, compression=1, pixels=bytes(
        [3, 5, 0, 3, 1, 2, 3, 0, 2, 9, 0, 0, 0, 2, 2, 1, 2, 7, 0, 0, 0, 4, 10, 11, 12, 13, 0, 1])),
    "valid_rle4_escapes": bmp(8, 4, 4, compression=2, pixels=bytes(
        [5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 4, 1, 4, 0x67, 0, 1])),
    "rle8_run_past_row": bmp(8, 4, 8, colors=16, compression=1, pixels=bytes([9, 1, 0, 1])),
    "rle8_past_last_row": bmp(8, 2, 8, colors=16, compression=1,
                              pixels=bytes([0, 0, 0, 0, 1, 1, 0, 1])),
    "rle8_delta_out": bmp(8, 4, 8, colors=16, compression=1, pixels=bytes([0, 2, 9, 0, 0, 1])),
    "rle8_no_end": bmp(8, 4, 8, colors=16, compression=1, pixels=bytes([2, 1, 0, 0, 2, 2])),
    "rle8_cut_absolute": bmp(8, 4, 8, colors=16, compression=1, pixels=bytes([0, 5, 1, 2])),
    "rle4_run_past_row": bmp(8, 4, 4, compression=2, pixels=bytes([9, 0x11, 0, 1])),
    "rle8_topdown": bmp(8, -4, 8, colors=16, compression=1, pixels=bytes([0, 1])),
    "fields_not_contiguous": bmp(2, 2, 16, compression=3, masks=[0xF00F, 0xF0, 0xF00]),
    "jpeg_inside": bmp(4, 4, 24, compression=4),
    # Found by the fuzzer: a 1-bit top-down picture whose pixels start right
    # after the header, so that no colour entry is in the file.
    "palette_cut_to_nothing": bmp(3, -4, 1, colors=0, used=0, offset=54),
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

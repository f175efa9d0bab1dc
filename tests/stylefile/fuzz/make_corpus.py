#!/usr/bin/env python3
"""Writes the seed corpus of the style reader's fuzz target.

Usage: make_corpus.py <tessaly-style> <corpus folder>

Each seed is one byte that says what follows (0: a style file, 1: the
compound file inside one) and the bytes. The seeds are a small style
compiled by the tool (two text components of the regular size, one picture
of its own), a few broken zlib streams, and compound files with one field
damaged: the loops, sectors outside the file, directory cycles and sectors
that two chains share, which the reader must refuse."""

import os
import struct
import subprocess
import sys
import tempfile
import zlib


def compile_style(tool, folder):
    with open(os.path.join(folder, "frame.bmp"), "wb") as f:
        f.write(b"BM" + bytes(60))
    with open(os.path.join(folder, "colors.txt"), "w") as f:
        f.write("StandardBk:255,255,255\n" * 200)  # 4600 bytes
    with open(os.path.join(folder, "metrics.txt"), "w") as f:
        f.write("Border:2\n" * 600)  # 5400 bytes
    with open(os.path.join(folder, "style.json"), "w") as f:
        f.write('{"description": "seed", "colors": "colors.txt", "metrics": "metrics.txt",'
                ' "effects": {"NETGET": {"file": "frame.bmp", "dx": -1}}}')
    out = os.path.join(folder, "seed.style")
    subprocess.run([tool, "compile", os.path.join(folder, "style.json"), "-o", out], check=True)
    with open(out, "rb") as f:
        return f.read()


def put32(data, at, value):
    data[at:at + 4] = struct.pack("<I", value)


def get32(data, at):
    return struct.unpack("<I", data[at:at + 4])[0]


def stream_entry(cfb, dir_at, size):
    """The directory offset of the first stream of `size` bytes."""
    for at in range(dir_at, len(cfb) - 127, 128):
        if cfb[at + 66] == 2 and get32(cfb, at + 120) == size:
            return at
    raise SystemExit(f"no stream of {size} bytes in the seed style")


def damaged(cfb):
    dir_sector = get32(cfb, 0x30)
    fat_sector = get32(cfb, 0x4C)
    fat_at = (fat_sector + 1) * 512
    mini_fat_sector = get32(cfb, 0x3C)
    dir_at = (dir_sector + 1) * 512
    child = get32(cfb, dir_at + 76)
    colors = stream_entry(cfb, dir_at, 4600)
    metrics = stream_entry(cfb, dir_at, 5400)
    description = stream_entry(cfb, dir_at, 4)
    picture = stream_entry(cfb, dir_at, 62)

    def last_of_chain(sector):
        while get32(cfb, fat_at + 4 * sector) != 0xFFFFFFFE:
            sector = get32(cfb, fat_at + 4 * sector)
        return sector

    def difat_loop(d):
        # Enough allocation-table sectors for two index sectors; the first
        # index sector names itself as the next.
        spare = len(d) // 512 - 1
        d.extend(bytes(300 * 512))
        put32(d, 0x2C, 300)
        put32(d, 0x44, spare)
        put32(d, (spare + 1) * 512 + 508, spare)

    def change(fn):
        copy = bytearray(cfb)
        fn(copy)
        return bytes(copy)

    return {
        "dir_chain_loop": change(lambda d: put32(d, (fat_sector + 1) * 512 + 4 * dir_sector,
                                                 dir_sector)),
        "dir_outside": change(lambda d: put32(d, 0x30, 0x00FFFFF0)),
        "fat_outside": change(lambda d: put32(d, 0x4C, 0x00FFFFF0)),
        "root_own_child": change(lambda d: put32(d, dir_at + 76, 0)),
        "sibling_self": change(lambda d: put32(d, dir_at + child * 128 + 68, child)),
        "name_too_long": change(lambda d: d.__setitem__(dir_at + child * 128 + 64, 66)),
        "sector_shift_13": change(lambda d: d.__setitem__(30, 13)),
        "cut_in_directory": cfb[:dir_at + 200],
        "shared_start": change(lambda d: put32(d, metrics + 116, get32(d, colors + 116))),
        "shared_tail": change(lambda d: put32(d, fat_at + 4 * last_of_chain(get32(d, colors + 116)),
                                              get32(d, metrics + 116))),
        "shared_mini_stream": change(lambda d: put32(d, colors + 116, get32(d, dir_at + 116))),
        "shared_directory": change(lambda d: put32(d, metrics + 116, dir_sector)),
        "shared_fat": change(lambda d: put32(d, colors + 116, fat_sector)),
        "shared_mini_fat": change(lambda d: put32(d, colors + 116, mini_fat_sector)),
        "shared_mini_sector": change(lambda d: put32(d, picture + 116,
                                                     get32(d, description + 116))),
        "fat_listed_twice": change(lambda d: (put32(d, 0x50, fat_sector), put32(d, 0x2C, 2))),
        "difat_loop": change(difat_loop),
        "mini_cutoff_0": change(lambda d: put32(d, 0x38, 0)),
    }


def nested_storages(count):
    """A compound file of `count` storages, each inside the one before (the
    deepest tree the element limit allows), built here from nothing."""
    def entry(name, kind, child=0xFFFFFFFF):
        units = name.encode("utf-16-le") + b"\0\0"
        return (units.ljust(64, b"\0") +
                struct.pack("<HBBIII", len(units), kind, 1, 0xFFFFFFFF, 0xFFFFFFFF, child) +
                bytes(36) + struct.pack("<IQ", 0xFFFFFFFE, 0))
    entries = [entry("Root Entry", 5, 1)]
    entries += [entry(f"S{i}", 1, i + 1 if i < count else 0xFFFFFFFF) for i in range(1, count + 1)]
    entries += [bytes(128)] * (-len(entries) % 4)
    dir_sectors = len(entries) // 4
    fat_sectors = (dir_sectors + 127) // 127
    fat = [i + 1 for i in range(dir_sectors - 1)] + [0xFFFFFFFE] + [0xFFFFFFFD] * fat_sectors
    fat += [0xFFFFFFFF] * (fat_sectors * 128 - len(fat))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6) +
              struct.pack("<9I", 0, fat_sectors, 0, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0) +
              struct.pack("<109I", *([dir_sectors + i for i in range(fat_sectors)] +
                                     [0xFFFFFFFF] * (109 - fat_sectors))))
    return header + b"".join(entries) + struct.pack(f"<{len(fat)}I", *fat)


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    os.makedirs(corpus, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        style = compile_style(tool, folder)
    cfb = zlib.decompress(style)
    seeds = {
        "style": b"\0" + style,
        "compound": b"\1" + cfb,
        "style_cut": b"\0" + style[:len(style) // 2],
        "style_trailing": b"\0" + style + b"junk",
        "style_bad_checksum": b"\0" + style[:-1] + bytes([style[-1] ^ 1]),
        "not_compound": b"\1" + b"x" * 600,
        "bomb": b"\0" + zlib.compress(bytes(40 << 20), 9),
        "nested_storages": b"\0" + zlib.compress(nested_storages(4000), 9),
    }
    for name, data in damaged(cfb).items():
        seeds["compound_" + name] = b"\1" + data
    for name, data in seeds.items():
        with open(os.path.join(corpus, name), "wb") as f:
            f.write(data)
    print(f"{len(seeds)} seeds written to {corpus}")


if __name__ == "__main__":
    main()

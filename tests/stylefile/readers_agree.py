#!/usr/bin/python3
"""Compiled styles read by readers we did not write, compared with ours.

Usage: readers_agree.py --tool TESSALY_STYLE --sample SAMPLE_JSON --work FOLDER
                        --readers olefile,gsf,7zip|ole32 [--stg-source stg_list.c]

Compiles three styles with the tool: the sample; one whose streams lie on
the mini-stream cutoff (4095, 4096 and 4097 bytes) with a non-ASCII
description; one with a component of 7.5 MiB, so that the allocation table
needs more than the header's 109 sectors (a DIFAT). Each inflated compound
file is then read by the readers named and by ours (`tessaly-style list
--json` and `extract`): every element, its kind, and each stream's length
and bytes (by hash) must be the same in all of them.

Readers: python3-olefile (read_style.py), libgsf's `gsf list` and `gsf cat`,
7-Zip's `7zz x`, and Windows' structured storage (ole32: stg_list.c built
with mingw-w64 and run under wine, in a private WINEPREFIX inside FOLDER).
Exit 0 when all agree, 1 with every difference printed, 77 (skipped) when
mingw-w64 or wine is missing for ole32."""
import argparse
import base64
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77


def fnv1a(data):
    value = 14695981039346656037
    for byte in data:
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return f"{value:016x}"


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed ({result.returncode}):\n"
                         f"{result.stderr.decode(errors='replace')}")
    return result.stdout


def make_styles(tool, sample, work):
    """The three styles: {name: path of the .style file}."""
    styles = {"sample": os.path.join(work, "sample.style")}
    run([tool, "compile", sample, "-o", styles["sample"]])

    rng = random.Random(20)
    def text(size):
        return bytes(rng.choice(b"abcdefghij:,0123456789\n") for _ in range(size))

    boundary = os.path.join(work, "boundary")
    os.makedirs(boundary, exist_ok=True)
    for name, size in (("colors.txt", 4095), ("metrics.txt", 4096), ("fonts.txt", 4097),
                       ("settings.txt", 0)):
        with open(os.path.join(boundary, name), "wb") as f:
            f.write(text(size))
    with open(os.path.join(boundary, "style.json"), "w", encoding="utf-8") as f:
        json.dump({"description": "Cr\u00e8me br\u00fbl\u00e9e \u20ac", "creator": "",
                   "colors": "colors.txt", "metrics": "metrics.txt", "fonts": "fonts.txt",
                   "settings": "settings.txt"}, f)
    styles["boundary"] = os.path.join(work, "boundary.style")
    run([tool, "compile", os.path.join(boundary, "style.json"), "-o", styles["boundary"]])

    difat = os.path.join(work, "difat")
    os.makedirs(difat, exist_ok=True)
    with open(os.path.join(difat, "colors.txt"), "wb") as f:
        block = text(1 << 16)
        for i in range(120):  # 7.5 MiB
            f.write(block[i:] + block[:i])
    with open(os.path.join(difat, "style.json"), "w") as f:
        json.dump({"description": "big", "colors": "colors.txt"}, f)
    styles["difat"] = os.path.join(work, "difat.style")
    run([tool, "compile", os.path.join(difat, "style.json"), "-o", styles["difat"]])
    return styles


# Each reader gives {path: ("storage",) or ("stream", size, hash)}; the hash
# is sha256, or FNV-1a where the reader is ole32.

def read_ours(tool, style, cfb, hasher):
    listing = json.loads(run([tool, "list", "--json", style]))
    if listing["problems"]:
        raise SystemExit(f"{style}: our reader names problems: {listing['problems']}")
    out = {}
    for element in listing["elements"]:
        if element["kind"] == "storage":
            out[element["path"]] = ("storage",)
        else:
            data = run([tool, "extract", style, element["path"], "-o", "-"])
            if len(data) != element["size"]:
                raise SystemExit(f"{style}: {element['path']}: extract gave {len(data)} bytes, "
                                 f"list says {element['size']}")
            out[element["path"]] = ("stream", len(data), hasher(data))
    return out


def read_olefile(tool, style, cfb, hasher):
    # read_style.py names the system's Python, where python3-olefile lives.
    report = json.loads(run(["/usr/bin/python3", os.path.join(HERE, "read_style.py"), style]))
    out = {}
    for element in report["elements"]:
        if element["kind"] == "storage":
            out[element["path"]] = ("storage",)
        else:
            data = base64.b64decode(element["base64"])
            out[element["path"]] = ("stream", len(data), hasher(data))
    return out


def read_gsf(tool, style, cfb, hasher):
    out = {}
    for line in run(["gsf", "list", cfb]).decode("utf-8").splitlines()[1:]:
        kind, _size, path = line.split(None, 2)
        if path == "*root*":
            continue
        if kind == "d":
            out[path] = ("storage",)
        else:
            data = run(["gsf", "cat", cfb, path])
            out[path] = ("stream", len(data), hasher(data))
    return out


def read_7zip(tool, style, cfb, hasher):
    folder = cfb + ".7z"
    shutil.rmtree(folder, ignore_errors=True)
    run(["7zz", "x", "-y", "-o" + folder, cfb])
    out = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs:
            out[os.path.relpath(os.path.join(base, name), folder)] = ("storage",)
        for name in files:
            with open(os.path.join(base, name), "rb") as f:
                data = f.read()
            out[os.path.relpath(os.path.join(base, name), folder)] = ("stream", len(data),
                                                                       hasher(data))
    return out


class Ole32:
    def __init__(self, work, source):
        self.prefix = os.path.join(work, "wineprefix")
        self.exe = os.path.join(work, "stg_list.exe")
        run(["x86_64-w64-mingw32-gcc", "-O2", "-municode", "-o", self.exe, source, "-lole32"])
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")

    def __call__(self, tool, style, cfb, hasher):
        windows_path = "Z:" + os.path.abspath(cfb).replace("/", "\\")
        listing = run(["wine", self.exe, windows_path], env=self.env).decode("utf-8")
        out = {}
        for line in listing.splitlines():
            fields = line.split("\t")
            if fields[0] == "storage":
                out[fields[1]] = ("storage",)
            elif fields[0] == "stream":
                out[fields[1]] = ("stream", int(fields[2]), fields[3])
        return out


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--readers", required=True)
    parser.add_argument("--stg-source", default=os.path.join(HERE, "stg_list.c"))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    readers = {}
    for name in args.readers.split(","):
        if name == "ole32":
            missing = [p for p in ("x86_64-w64-mingw32-gcc", "wine") if shutil.which(p) is None]
            if missing:
                print(f"SKIPPED: Windows' structured storage needs {' and '.join(missing)}, "
                      "which is not installed")
                return SKIPPED
            readers[name] = (Ole32(args.work, args.stg_source), fnv1a)
        elif name in ("olefile", "gsf", "7zip"):
            readers[name] = ({"olefile": read_olefile, "gsf": read_gsf, "7zip": read_7zip}[name],
                             sha256)
        else:
            raise SystemExit(f"unknown reader {name}")

    differences = 0
    for label, style in make_styles(args.tool, args.sample, args.work).items():
        with open(style, "rb") as f:
            cfb_bytes = zlib.decompress(f.read())
        cfb = os.path.join(args.work, label + ".cfb")
        with open(cfb, "wb") as f:
            f.write(cfb_bytes)
        if label == "difat" and int.from_bytes(cfb_bytes[0x48:0x4C], "little") == 0:
            print(f"{label}: the compound file has no DIFAT sector; the case proves nothing")
            differences += 1
        for name, (reader, hasher) in readers.items():
            ours = read_ours(args.tool, style, cfb, hasher)
            theirs = reader(args.tool, style, cfb, hasher)
            differ = [path for path in sorted(set(ours) | set(theirs))
                      if ours.get(path) != theirs.get(path)]
            for path in differ:
                print(f"{label}: {path}: ours {ours.get(path)}, {name} {theirs.get(path)}")
            differences += len(differ)
            if not differ:
                streams = sum(1 for v in ours.values() if v[0] == "stream")
                print(f"{label}: {name} and ours agree on {len(ours)} elements ({streams} streams)")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())

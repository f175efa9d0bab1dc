#!/usr/bin/python3
"""Reads a style file with Python's zlib and olefile, readers we did not
write, and prints what it holds as JSON: the outer zlib layer, the compound
file's header fields, and every element ("ROOM/Info" for "Info" inside
"ROOM") with its kind, size, class id, SHA-256 and bytes in base64 (and in
hex for streams of up to 256 bytes)."""
import base64
import hashlib
import json
import sys
import zlib

import olefile


def outer_layer(data):
    inflater = zlib.decompressobj()
    content = inflater.decompress(data)
    trailer = data[-4:] if len(data) >= 4 else b""
    return content, {
        "header": data[:2].hex(),
        "complete": inflater.eof,
        "trailing_bytes": len(inflater.unused_data),
        "adler32_matches": int.from_bytes(trailer, "big") == zlib.adler32(content),
    }


def elements(ole):
    out = []
    for entry in ole.listdir(streams=True, storages=True):
        path = "/".join(entry)
        kind = ole.get_type(path)
        item = {"path": path, "clsid": ole.getclsid(path)}
        if kind == olefile.STGTY_STREAM:
            data = ole.openstream(path).read()
            item.update(kind="stream", size=len(data), sha256=hashlib.sha256(data).hexdigest(),
                        base64=base64.b64encode(data).decode("ascii"))
            if len(data) <= 256:
                item["hex"] = data.hex()
        else:
            item["kind"] = "storage"
        out.append(item)
    return out


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    content, zlib_info = outer_layer(data)
    ole = olefile.OleFileIO(content)
    report = {
        "zlib": zlib_info,
        "cfb": {
            "major": ole.dll_version,
            "sector_size": ole.sector_size,
            "mini_sector_size": ole.mini_sector_size,
            "mini_stream_cutoff": ole.mini_stream_cutoff_size,
            "root_clsid": ole.root.clsid,
            "property_sets": [ "/".join(e) for e in ole.listdir() if e[-1].startswith("\x05")],
        },
        "elements": elements(ole),
    }
    json.dump(report, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])

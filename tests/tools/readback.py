#!/usr/bin/python3
"""Reads a style file back with zlib and olefile, readers we did not write.

Prints one JSON object: "streams" maps each stream's path ("Info" inside
"ROOM" is "ROOM/Info") to its bytes in base64, "storages" lists the
storages. Exits with 1 and a message when the file is not one complete zlib
stream holding a compound file.
"""

import base64
import io
import json
import sys
import zlib

import olefile


def main(path):
    with open(path, "rb") as f:
        packed = f.read()
    inflater = zlib.decompressobj()
    inner = inflater.decompress(packed) + inflater.flush()
    if not inflater.eof or inflater.unused_data:
        sys.exit("not exactly one zlib stream")
    if not olefile.isOleFile(io.BytesIO(inner)):
        sys.exit("the inflated content is not a compound file")
    ole = olefile.OleFileIO(io.BytesIO(inner))
    streams = {"/".join(entry): base64.b64encode(ole.openstream(entry).read()).decode("ascii")
               for entry in ole.listdir(streams=True, storages=False)}
    storages = ["/".join(entry) for entry in ole.listdir(streams=False, storages=True)]
    json.dump({"streams": streams, "storages": storages}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])

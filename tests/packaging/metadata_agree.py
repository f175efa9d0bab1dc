#!/usr/bin/env python3
"""Checks that the desktop entry, the AppStream metainfo and the MIME package
name the same things: the metainfo launches this desktop entry, both name the
same icon, the desktop entry opens the type the MIME package defines and the
metainfo provides, and the metainfo's newest release is the project's
version.

Usage: metadata_agree.py <metainfo> <desktop entry> <mime xml> <version>"""

import configparser
import os
import sys
import xml.etree.ElementTree as ET

MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


def main():
    metainfo_path, desktop_path, mime_path, version = sys.argv[1:5]
    metainfo = ET.parse(metainfo_path).getroot()
    desktop = configparser.ConfigParser(interpolation=None)
    desktop.optionxform = str
    desktop.read(desktop_path)
    entry = desktop["Desktop Entry"]
    mime_types = [t.get("type") for t in ET.parse(mime_path).getroot().iter(MIME_NS + "mime-type")]

    problems = []

    def expect(what, wanted, got):
        if wanted != got:
            problems.append(f"{what}: expected {wanted!r}, found {got!r}")

    expect("the metainfo's launchable", os.path.basename(desktop_path),
           metainfo.findtext("launchable"))
    expect("the metainfo's icon", entry.get("Icon"), metainfo.findtext("icon"))
    expect("the MIME package's types", ["application/x-tessaly-style"], mime_types)
    expect("the desktop entry's MimeType", [t + ";" for t in mime_types],
           [entry.get("MimeType", "")])
    expect("the metainfo's media types", mime_types,
           [m.text for m in metainfo.iter("mediatype")])
    if "%f" not in entry.get("Exec", "") and "%F" not in entry.get("Exec", ""):
        problems.append("the desktop entry's Exec passes no file (%f) to the program")
    releases = metainfo.findall("releases/release")
    expect("the newest release", version, releases[0].get("version") if releases else None)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

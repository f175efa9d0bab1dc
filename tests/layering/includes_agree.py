#!/usr/bin/env python3
"""Checks the layering of the tree: every source of a target includes only
headers of its own target or of a target it links, directly or through the
targets those link. An include of a header that belongs to a library the
target does not link compiles (every library has the tree's root on its
include path) but breaks the layers, so it fails here.

Usage: includes_agree.py <layers.json> [<source root>]

layers.json is written by CMake (tessaly_write_layers): each target's folder,
sources, links and include folders. A header belongs to the libraries whose
sources list it (every file is listed by name). Includes that resolve to no
library's file (system and library headers, a test's own fixtures) are not
looked at."""

import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main():
    layers = json.load(open(sys.argv[1]))
    root = os.path.realpath(sys.argv[2]) if len(sys.argv) > 2 else None

    def absolute(target, path):
        return os.path.realpath(os.path.join(layers[target]["dir"], path))

    owners = {}
    for target, entry in layers.items():
        if entry["type"] == "EXECUTABLE":
            continue
        for source in entry["sources"]:
            if source:
                owners.setdefault(absolute(target, source), set()).add(target)

    def closure(target):
        seen, todo = set(), [target]
        while todo:
            name = todo.pop()
            if name in seen or name not in layers:
                continue
            seen.add(name)
            todo.extend(layers[name]["links"])
        return seen

    problems = []
    checked = 0
    for target, entry in layers.items():
        allowed = closure(target)
        folders = [d for d in entry["includes"] if d]
        for source in entry["sources"]:
            path = absolute(target, source) if source else ""
            if not path or not os.path.isfile(path) or (root and not path.startswith(root + os.sep)):
                continue
            try:
                text = open(path, encoding="utf-8", errors="replace").read()
            except OSError:
                continue
            for quote, name in INCLUDE.findall(text):
                places = ([os.path.dirname(path)] if quote == '"' else []) + folders
                found = next((os.path.realpath(os.path.join(p, name)) for p in places
                              if os.path.isfile(os.path.join(p, name))), None)
                if found is None or found not in owners:
                    continue
                checked += 1
                if not owners[found] & allowed:
                    problems.append(f"{os.path.relpath(path, root or '/')}: includes {name} of "
                                    f"{' and '.join(sorted(owners[found]))}, which {target} "
                                    f"does not link")
    for problem in sorted(set(problems)):
        print(problem)
    print(f"checked {checked} includes of {len(layers)} targets")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

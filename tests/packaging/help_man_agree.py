#!/usr/bin/env python3
"""Checks that tessaly-style's --help and its man page say the same: the same
commands, options, manifest keys and exit statuses.

Usage: help_man_agree.py <tessaly-style> <tessaly-style.1.scd>

The help's commands come from its usage lines, its options from the option
lines, its exit statuses from the "Exit status:" line. The man page's come
from the definition heads of its COMMANDS, OPTIONS and EXIT STATUS sections.
Manifest keys are written as prose in the help, so the program itself
decides which words are keys: a word is a key when a manifest that uses it
is not refused as naming an unknown key."""

import json
import os
import re
import subprocess
import sys
import tempfile


def help_text(tool):
    return subprocess.run([tool, "--help"], check=True, capture_output=True, text=True).stdout


def help_commands(text):
    return set(re.findall(r"^(?:Usage:)? *tessaly-style ([a-z][a-z-]*)", text, re.M))


def help_options(text):
    options = set()
    for line in text.splitlines():
        if re.match(r"^ {1,8}-", line):  # continuation lines are indented further
            names = re.split(r"  +", line.strip())[0]
            options.update(w for w in re.split(r"[ ,]+", names) if w.startswith("-"))
    return options


def help_paragraph(text, start):
    for paragraph in text.split("\n\n"):
        if paragraph.startswith(start):
            return paragraph[len(start):]
    return ""


def help_statuses(text):
    return set(re.findall(r"\b(\d+) ", help_paragraph(text, "Exit status:")))


def man_sections(source):
    sections, name = {}, None
    for line in source.splitlines():
        if line.startswith("# "):
            name = line[2:].strip()
            sections[name] = []
        elif name:
            sections[name].append(line)
    return sections


def indent(line):
    return len(line) - len(line.lstrip("\t"))


def man_heads(lines, first_only=False):
    """The bold words of every definition head (a line followed by a line
    indented one tab deeper), or only the first bold word of each."""
    words = set()
    for line, following in zip(lines, lines[1:]):
        if line.lstrip("\t").startswith("*") and following.strip() and \
                indent(following) == indent(line) + 1:
            bold = re.findall(r"\*([^*\s]+)\*", line)
            words.update(bold[:1] if first_only else bold)
    return words


def unknown_key_refused(tool, manifest, folder):
    path = os.path.join(folder, "probe.json")
    with open(path, "w") as f:
        json.dump(manifest, f)
    run = subprocess.run([tool, "compile", path, "-o", os.path.join(folder, "probe.style")],
                         capture_output=True, text=True)
    return "unknown key" in run.stderr


def manifest_keys(tool, words):
    """The words that the program takes as top-level or effect keys."""
    keys = set()
    with tempfile.TemporaryDirectory() as folder:
        for word in sorted(words):
            # A list is the wrong type for every key, so no run writes a file.
            if not unknown_key_refused(tool, {word: []}, folder) or \
                    not unknown_key_refused(tool, {"effects": {"ROOM": {word: []}}}, folder):
                keys.add(word)
    return keys


def compare(what, from_help, from_man, problems):
    for item in sorted(from_help - from_man):
        problems.append(f"{what} {item!r} is in --help but not in the man page")
    for item in sorted(from_man - from_help):
        problems.append(f"{what} {item!r} is in the man page but not in --help")


def main():
    tool, page = sys.argv[1], sys.argv[2]
    text = help_text(tool)
    with open(page) as f:
        sections = man_sections(f.read())
    problems = []
    for name in ("COMMANDS", "OPTIONS", "MANIFEST", "EXIT STATUS"):
        if name not in sections:
            problems.append(f"the man page has no {name} section")
    compare("command", help_commands(text), man_heads(sections.get("COMMANDS", []), True), problems)
    man_options = {w for w in man_heads(sections.get("OPTIONS", [])) if w.startswith("-")}
    compare("option", help_options(text), man_options, problems)
    compare("exit status", help_statuses(text), man_heads(sections.get("EXIT STATUS", [])),
            problems)

    help_words = set(re.findall(r"[A-Za-z]+", help_paragraph(text, "Manifest keys:")))
    man_words = man_heads(sections.get("MANIFEST", []))
    keys = manifest_keys(tool, help_words | man_words)
    for word in sorted(man_words - keys):
        problems.append(f"manifest key {word!r} is in the man page but the program refuses it")
    compare("manifest key", help_words & keys, man_words & keys, problems)
    if not keys:
        problems.append("the program took none of the words as a manifest key")

    for problem in problems:
        print(problem)
    counts = (len(help_commands(text)), len(help_options(text)), len(keys))
    print(f"checked {counts[0]} commands, {counts[1]} options, {counts[2]} manifest keys")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

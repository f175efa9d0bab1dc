#!/usr/bin/env python3
"""Checks that the code above platform/ that builds for Windows makes no
std::filesystem::path from a std::string, and reads none back into one, but
goes through platform::NativePath and platform::Utf8Path: a std::string is
taken in the C library's code page on Windows, not as UTF-8, so a name that
is not ASCII would be read wrong.

Flagged, in the code with comments and literals taken out:
- std::filesystem::path(x) or fs::path(x) with an argument, and a path
  variable initialised directly from arguments (`fs::path p(x)`);
- .string() and .generic_string() (a path read back in the code page);
- a name declared as a std::string in the same file and as nothing else, when
  it is an argument of a std::filesystem function, the initial value of a
  path variable or the right side of a path's `/`.

Usage: paths_native.py <source root>"""

import os
import re
import sys

FOLDERS = ("app", "effects", "reading", "stylefile", "manifest", "images", "dib", "tools", "cfb",
           "res")
SKIPPED = ("res/tools",)  # a build tool that runs on the build machine only

PATH_TYPE = r"(?:std::filesystem|fs)::path"
CONSTRUCTED = re.compile(PATH_TYPE + r"\s*\(\s*[^)\s]")
DIRECT_INIT = re.compile(PATH_TYPE + r"\s+\w+\s*\(\s*[^)\s]")
COPY_INIT = re.compile(PATH_TYPE + r"\s+\w+\s*=\s*(\w+)\s*;")
READ_BACK = re.compile(r"\.(?:generic_)?string\(\)")
STRING_NAME = re.compile(r"\bstd::string\b\s*(?:const\b\s*)?[&*]?\s*(\w+)\s*[,;)=({]")
# Any declaration of a name: a name declared with another type anywhere in
# the file (an std::error_code `error` beside a std::string `error`) is not
# taken for a string.
DECLARED = re.compile(
    r"(?:(?<![\w:])([A-Za-z_][\w:]*)|>)(?:\s+|\s*[&*]+\s*)(?:const\s+)?(\w+)\s*[,;)=({]")
NOT_TYPES = {"return", "else", "case", "throw", "new", "delete", "co_return", "co_yield", "goto",
             "typename", "using", "namespace", "sizeof", "const", "std::string"}
INCLUDE = re.compile(r"^[ \t]*#[ \t]*include\b.*$", re.M)
FS_CALL = re.compile(r"\b(?:std::filesystem|fs)::(?!path\b)\w+\s*\(")
JOIN = re.compile(r"/\s*\(?\s*(\w+)\b")


def without_comments_and_literals(text):
    """The code with comments, string and character literals blanked (line
    breaks kept, so that line numbers stay right)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            k = text.find("(", i)
            delimiter = text[i + 2:k]
            j = text.find(")" + delimiter + '"', k)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j])[2:])
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(code, start):
    """The arguments of the call whose '(' is at `start`, split at the
    commas of its own level."""
    depth = 0
    args = []
    current = []
    for c in code[start:]:
        if c in "([{":
            depth += 1
            if depth == 1:
                continue
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                break
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
            continue
        current.append(c)
    args.append("".join(current).strip())
    return args


def faults_in(code):
    """(offset, message) for each construction from a std::string."""
    others = {name for kind, name in DECLARED.findall(code) if kind not in NOT_TYPES}
    strings = set(STRING_NAME.findall(code)) - others
    found = []
    for pattern, what in ((CONSTRUCTED, "makes a path of a string"),
                          (DIRECT_INIT, "makes a path of a string"),
                          (READ_BACK, "reads a path back in the code page")):
        for match in pattern.finditer(code):
            found.append((match.start(), what))
    for match in COPY_INIT.finditer(code):
        if match.group(1) in strings:
            found.append((match.start(), f"makes a path of the string {match.group(1)}"))
    for match in FS_CALL.finditer(code):
        for arg in arguments(code, match.end() - 1):
            if arg in strings:
                found.append((match.start(), f"passes the string {arg} as a path"))
    for match in JOIN.finditer(code):
        if match.group(1) in strings:
            found.append((match.start(), f"joins the string {match.group(1)} to a path"))
    return found


def main():
    root = sys.argv[1]
    faults = []
    files = []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            if os.path.relpath(base, root).startswith(SKIPPED):
                continue
            files += [os.path.join(base, n) for n in names if n.endswith((".h", ".cpp"))]
    for path in sorted(files):
        code = without_comments_and_literals(open(path, encoding="utf-8").read())
        code = INCLUDE.sub("", code)
        for offset, what in sorted(faults_in(code)):
            line = code.count("\n", 0, offset) + 1
            faults.append(f"{os.path.relpath(path, root)}:{line}: {what}; use platform::NativePath "
                          "and platform::Utf8Path")
    for fault in faults:
        print(fault)
    if not files:
        print("no sources found under", root)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

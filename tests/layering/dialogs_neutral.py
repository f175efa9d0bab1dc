#!/usr/bin/env python3
"""Checks that the program above the dialog layer does not know which back
end runs it: no source of app/ or effects/ includes a Qt header or one of
the Qt back end's own headers, or asks which system it is built for; and the
dialog layer's neutral headers include neither.

Usage: dialogs_neutral.py <source root>"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
SYSTEM_TEST = re.compile(r'\b(_WIN32|_WIN64|__MINGW\w*|Q_OS_\w+|__linux__)\b')
QT_BACK_END = {"platform/ui/QtBackEnd.h", "platform/ui/PreviewWidget.h",
               "platform/ui/ImageSurface.h", "FileFilter.h"}
NEUTRAL = ["BrowseEdit.h", "DataExchange.h", "Dialog.h", "DialogTemplate.h", "DialogUnits.h",
           "Icon.h", "PreviewPane.h", "Registry.h", "SystemMenu.h", "UiHost.h", "WaitCursor.h",
           "WinApp.h", "WindowDefs.h", "WindowHandle.h"]


def qt_include(name):
    return name.startswith("Q") or name.startswith("qt") or name in QT_BACK_END


def main():
    root = sys.argv[1]
    faults = []
    files = []
    for folder in ("app", "effects"):
        for base, _, names in os.walk(os.path.join(root, folder)):
            files += [os.path.join(base, n) for n in names if n.endswith((".h", ".cpp"))]
    for path in files:
        text = open(path, encoding="utf-8").read()
        for name in INCLUDE.findall(text):
            if qt_include(name):
                faults.append(f"{os.path.relpath(path, root)}: includes {name}")
        for token in set(SYSTEM_TEST.findall(text)):
            faults.append(f"{os.path.relpath(path, root)}: asks for {token}")
    for name in NEUTRAL:
        path = os.path.join(root, "platform/include/platform/ui", name)
        if not os.path.exists(path):
            faults.append(f"platform/ui/{name}: missing")
            continue
        for included in INCLUDE.findall(open(path, encoding="utf-8").read()):
            if qt_include(included):
                faults.append(f"platform/ui/{name}: includes {included}")
    for fault in faults:
        print(fault)
    if not files:
        print("no sources found under", root)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

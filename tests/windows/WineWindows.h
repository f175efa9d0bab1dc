#pragma once
// What the tests that make windows under wine share: whether windows can be
// made, and a window's text.

#include "win32/WideText.h"

#include <cstdlib>
#include <string>
#include <windows.h>

namespace wintest {

// Wine creates windows only on an X display (cross-build.sh gives its tests
// a virtual one); Windows itself always has its desktop.
inline bool HaveDisplay() {
    const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const char* display = std::getenv("DISPLAY");
    return !wine || (display != nullptr && *display != '\0');
}

inline std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return platform::win32::Narrow(text);
}

} // namespace wintest

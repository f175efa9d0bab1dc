#pragma once
// What the tests that make windows under wine share: whether windows can be
// made, a window's text, and a plain window to own others.

#include "win32/WideText.h"

#include <cstdlib>
#include <string>
#include <windows.h>

namespace wintest {

// Wine creates windows only on an X display (cross-build.sh gives its tests
// a virtual one); Windows itself always has its desktop.
inline bool HaveDisplay() {
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const char* display = std::getenv("DISPLAY");
    return !wine || (display != nullptr && *display != '\0');
}

inline std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return platform::win32::Narrow(text);
}

// A plain top-level window of this thread, destroyed with the object. No
// caption: without a window manager, wine waits two seconds for each
// captioned window to go.
struct TopWindow {
    HWND handle;
    TopWindow(int x, int y, int w, int h)
        : handle(CreateWindowExW(0, L"STATIC", L"Tessaly test", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                 x, y, w, h, nullptr, nullptr, GetModuleHandleW(nullptr),
                                 nullptr)) {}
    ~TopWindow() {
        if (IsWindow(handle))
            DestroyWindow(handle);
    }
};

} // namespace wintest

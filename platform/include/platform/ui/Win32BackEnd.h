#pragma once
// The Win32 side of the dialog layer's neutral types, for the Win32 back end
// and for tests that look at its windows: a window handle is the window
// manager's own handle, points and rectangles convert one to one.
//
// Include after <windows.h>; the layer's types live in namespace platform,
// the window manager's in the global one (::HWND, ::POINT, ::RECT).

#include "platform/ui/WindowHandle.h"

#include <windows.h>

namespace platform {

inline ::HWND ToNative(HWND window) {
    return reinterpret_cast<::HWND>(window);
}
inline HWND FromNative(::HWND window) {
    return reinterpret_cast<HWND>(window);
}

inline ::POINT ToNative(const POINT& p) {
    return ::POINT{p.x, p.y};
}
inline POINT FromNative(const ::POINT& p) {
    return POINT{LONG(p.x), LONG(p.y)};
}
inline ::RECT ToNative(const RECT& r) {
    return ::RECT{r.left, r.top, r.right, r.bottom};
}
inline RECT FromNative(const ::RECT& r) {
    return RECT{LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)};
}

// What a dialog's modal loop does with a message before it is dispatched,
// for `dialog` (a window of CDialog's) and the messages of its controls:
// its accelerators, then the keyboard's moves between controls
// (IsDialogMessageW). True when it took the message, which is then not to
// be dispatched. Loops that stand in for the modal loop (a test driver's)
// call it too.
bool PreTranslateDialogMessage(::HWND dialog, ::MSG& message);

} // namespace platform

#pragma once
// What the dialog layer's callers hold of a window: an opaque handle and
// points in pixels. The back end behind the layer (Qt widgets here, the
// window manager's own windows elsewhere) gives them their meaning; callers
// only pass them on and compare them.

#include "platform/Types.h"

namespace platform {

// A point in pixels (of a window's client area, or of the screen where a
// call says "global").
struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

// A window of the back end, or null.
struct WindowObject;
using HWND = WindowObject*;

} // namespace platform

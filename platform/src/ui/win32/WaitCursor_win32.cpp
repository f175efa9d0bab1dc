// The wait cursor on the window manager: set at once, and kept over the
// program's dialogs (their WM_SETCURSOR asks WaitCursorUp) until the last
// WaitCursor goes; then the cursor shown before comes back.

// clang-format off: the layer's headers before <windows.h>, which makes
// macros of the names WindowDefs.h declares.
#include "platform/ui/WaitCursor.h"

#include "WindowsApi.h"
// clang-format on

namespace platform {

namespace {

int g_shown = 0;              // WaitCursor objects up
::HCURSOR g_before = nullptr; // the cursor before the first of them

} // namespace

bool win32::WaitCursorUp() {
    return g_shown > 0;
}

WaitCursor::WaitCursor(bool show) {
    if (!show)
        return;
    ::HCURSOR before = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))); // IDC_WAIT
    if (g_shown++ == 0)
        g_before = before;
    m_shown = true;
}

WaitCursor::~WaitCursor() {
    if (m_shown && --g_shown == 0)
        SetCursor(g_before);
}

} // namespace platform

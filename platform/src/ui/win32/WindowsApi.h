#pragma once
// The window manager's API for the Win32 back end's sources, with the macros
// that would rename the dialog layer's own members taken away (<windows.h>
// maps MessageBox, SetWindowText, LoadIcon, ... to their ...W functions):
// the back end calls the ...W functions by name.

// clang-format off: <windows.h> comes before the headers that build on it.
#include "platform/ui/Icon.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#undef AppendMenu
#undef DrawText
#undef FindResource
#undef GetDlgItemText
#undef GetOpenFileName
#undef GetSaveFileName
#undef GetWindowText
#undef LoadIcon
#undef MessageBox
#undef RT_ICON
#undef SetDlgItemText
#undef SetWindowText
#undef TranslateAccelerator

namespace platform::win32 {

// The window manager's icon for the image of `icon` nearest to `size`
// pixels square, made once and kept for the process; null for null.
::HICON NativeIcon(HICON icon, int size);

// Whether a WaitCursor is up: the dialogs then answer WM_SETCURSOR with the
// wait cursor.
bool WaitCursorUp();

} // namespace platform::win32

#pragma once
// The display scale of a window for the Win32 back end's windows that are
// laid out in code rather than from a dialog template: the window's DPI,
// the system's message font and sizes at that DPI. The calls for a given
// DPI came with Windows 10 (1607); they are looked up at run time, and
// before them everything is the system's DPI.

#include "platform/ui/DialogUnits.h"

#include <windows.h>

namespace platform::win32 {

// The pixels per inch of `window` (of the system for null, or where the
// system has no DPI per window).
::UINT WindowDpi(::HWND window);

// The system's message font at `dpi`, made for the caller (DeleteObject it);
// null when the system gives none.
::HFONT CreateMessageFont(::UINT dpi);

// GetSystemMetrics(index) at `dpi`.
int SystemMetric(int index, ::UINT dpi);

// The window rectangle around the client rectangle `rect` for a window of
// these styles at `dpi`, as AdjustWindowRectEx gives it.
void AdjustFrame(::RECT& rect, ::DWORD style, ::DWORD exStyle, ::UINT dpi);

// `pixels` at 96 dpi, at `dpi`.
inline int Scaled(int pixels, ::UINT dpi) {
    return MulDiv(pixels, int(dpi), 96);
}

// The dialog base units of a font (the average width of a letter, the
// height of a line), as the dialog manager measures its template's font.
DialogBaseUnits BaseUnitsOf(::HFONT font);

} // namespace platform::win32

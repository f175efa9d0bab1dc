#pragma once
// The Win32 preview pane (see PreviewPane.h): a child window of a class of
// its own that owns a 32-bit top-down pixel buffer and paints it with
// SetDIBitsToDevice. The window owns the pane: the pane goes when the
// window is destroyed.
//
// Include after the layer's headers that define the window API's numbers
// (WindowDefs.h): <windows.h> defines the same names as macros.

#include "platform/ui/PreviewPane.h"

#include <windows.h>

namespace platform::win32 {

// A pane as a child of `parent` at `pixels` of its client area; empty when
// the window cannot be made.
PreviewPaneRef CreatePreviewWindow(::HWND parent, const ::RECT& pixels);

// The pane's window; null for a pane of another kind.
::HWND PaneWindow(const PreviewPane& pane);

} // namespace platform::win32

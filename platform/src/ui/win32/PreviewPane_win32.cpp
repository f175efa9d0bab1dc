// CreatePreviewPane on Win32: the pane's window in the dialog's client area.

#include "platform/ui/Dialog.h"
#include "platform/ui/PreviewPane.h"
#include "platform/ui/Win32BackEnd.h"
#include "win32/PreviewWindow.h"

namespace platform {

PreviewPaneRef CreatePreviewPane(CDialog& dialog, const RECT& pixels) {
    if (dialog.ClientArea() == nullptr)
        return {};
    PreviewPaneRef pane = win32::CreatePreviewWindow(ToNative(dialog.ClientArea()), ToNative(pixels));
    if (auto shown = pane.lock())
        dialog.PlaceChild(FromNative(win32::PaneWindow(*shown)), pixels);
    return pane;
}

} // namespace platform

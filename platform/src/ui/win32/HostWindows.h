#pragma once
// The Win32 host's modal windows, each on its own so that it can be shown
// without a dialog of the layer: the message box, the file dialogs, the
// popup menu and the progress window.
//
// Include after the layer's headers that define the window API's numbers
// (WindowDefs.h): <windows.h> defines the same names as macros.

#include "platform/ui/UiHost.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace platform::win32 {

// A message box with the buttons and icon of `flags` (MB_ values of the
// layer); `detail`, when not empty, below the text. The id of the button
// pressed; closed (the close box, Escape): IDCANCEL, or IDOK for a box with
// OK alone. A Yes/No box cannot be closed.
int ShowMessageBox(::HWND owner, const std::string& text, const std::string& caption, UINT flags,
                   const std::string& detail);

// The open (save false) or save dialog; the chosen full path, or nothing on
// cancel.
std::optional<std::string> ShowFileDialog(const FileDialogRequest& request, bool save);

// A popup menu at the screen point `at`; the chosen item's id or 0.
UINT ShowPopupMenu(::HWND owner, const std::vector<MenuItem>& items, ::POINT at);

// A progress window over `owner` (see ProgressWindow in UiHost.h).
std::unique_ptr<ProgressWindow> MakeProgressWindow(::HWND owner, const std::string& title,
                                                   unsigned delayMs);

// The text of a progress window: `text`, and when the total is known a
// second line "1,234 of 5,678 bytes".
std::string ProgressText(const std::string& text, std::uint64_t done, std::uint64_t total);

} // namespace platform::win32

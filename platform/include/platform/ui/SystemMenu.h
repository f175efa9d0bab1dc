#pragma once
// A window's system menu: the window commands (Restore, Move, Size,
// Minimize, Maximize, Close), greyed as the window's styles require, and the
// items the program appends. CDialog opens it with Alt+Space and with a
// right-click on the dialog; a chosen item reaches OnSysCommand.

#include "platform/Types.h"
#include "platform/ui/UiHost.h"

#include <string>
#include <vector>

namespace platform {

class SystemMenu {
public:
    // The window commands for a window of style `style` (WS_ bits).
    explicit SystemMenu(DWORD style);

    // Appends a separator (MF_SEPARATOR; `id` and `text` unused) or a text
    // item (MF_STRING, with MF_GRAYED to grey it). Returns TRUE.
    BOOL AppendMenu(UINT flags, UINT id = 0, const std::string& text = {});

    const std::vector<MenuItem>& Items() const { return m_items; }

    // Puts back the window commands only.
    void Revert();

private:
    DWORD m_style;
    std::vector<MenuItem> m_items;
};

} // namespace platform

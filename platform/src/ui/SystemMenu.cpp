#include "platform/ui/SystemMenu.h"

#include "platform/ui/WindowDefs.h"

namespace platform {

SystemMenu::SystemMenu(DWORD style) : m_style(style) {
    Revert();
}

void SystemMenu::Revert() {
    // A dialog's frame cannot be sized without WS_THICKFRAME, and the two
    // boxes exist only when the style asks for them; the window is never
    // minimised or maximised when these commands are offered, so Restore is
    // greyed too.
    const bool sizable = (m_style & WS_THICKFRAME) != 0;
    const bool hasCaption = (m_style & WS_CAPTION) == WS_CAPTION;
    const bool minBox = hasCaption && (m_style & WS_MINIMIZEBOX) != 0;
    const bool maxBox = hasCaption && (m_style & WS_MAXIMIZEBOX) != 0;
    m_items = {
        {false, SC_RESTORE, "&Restore", false},    {false, SC_MOVE, "&Move", true},
        {false, SC_SIZE, "&Size", sizable},        {false, SC_MINIMIZE, "Mi&nimize", minBox},
        {false, SC_MAXIMIZE, "Ma&ximize", maxBox}, {true, 0, {}, true},
        {false, SC_CLOSE, "&Close\tAlt+F4", true},
    };
}

BOOL SystemMenu::AppendMenu(UINT flags, UINT id, const std::string& text) {
    if (flags & MF_SEPARATOR)
        m_items.push_back({true, 0, {}, true});
    else
        m_items.push_back({false, id, text, (flags & (MF_GRAYED | MF_DISABLED)) == 0});
    return TRUE;
}

} // namespace platform

// Typing limits and case-blind prefixes on the window manager: EM_LIMITTEXT
// limits what the user types and pastes, never what WM_SETTEXT puts in;
// lengths and comparisons are in UTF-16 units, as the edit counts them.

// clang-format off: the layer's headers before <windows.h>, which makes
// macros of the names WindowDefs.h declares.
#include "TextLimit.h"
#include "platform/CodePage.h"
#include "platform/ui/Dialog.h"

#include "WindowsApi.h"
#include "platform/ui/Win32BackEnd.h"
// clang-format on

namespace platform {

void LimitTyping(CDialog& dialog, int id, int limit) {
    ::HWND edit = ToNative(dialog.GetDlgItem(id));
    wchar_t cls[16] = {};
    if (edit == nullptr || GetClassNameW(edit, cls, 16) == 0 || lstrcmpiW(cls, L"Edit") != 0)
        return;
    // 0 asks for the largest limit there is.
    SendMessageW(edit, EM_LIMITTEXT, WPARAM(limit > 0 ? limit : 0), 0);
}

bool BeginsWithNoCase(const std::string& text, const std::string& prefix) {
    const std::u16string t = SystemToUtf16(text), p = SystemToUtf16(prefix);
    if (p.size() > t.size())
        return false;
    return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(t.data()), int(p.size()),
                                reinterpret_cast<const wchar_t*>(p.data()), int(p.size()),
                                TRUE) == CSTR_EQUAL;
}

} // namespace platform

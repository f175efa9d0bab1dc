#pragma once
// The program's UTF-8 texts as the window manager's UTF-16 and back.

#include "platform/CodePage.h"

#include <string>
#include <string_view>

namespace platform::win32 {

inline std::wstring Wide(std::string_view text) {
    const std::u16string u = SystemToUtf16(text);
    return std::wstring(u.begin(), u.end());
}

inline std::string Narrow(std::wstring_view text) {
    return Utf16ToSystem(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()),
                                             text.size()));
}

} // namespace platform::win32

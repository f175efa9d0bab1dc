// The settings in the registry itself: "Software\Org\App\Sub\Key" is that key
// under HKEY_CURRENT_USER, each value a REG_SZ in UTF-16.

#include "platform/CodePage.h"
#include "platform/ui/Registry.h"
#include "win32/WideText.h"

#include <vector>
#include <windows.h>

namespace platform {

struct Registry::Key {
    HKEY handle = nullptr;
    ~Key() {
        if (handle != nullptr)
            RegCloseKey(handle);
    }
};

namespace {

// "Software\Org\App[\Sub\Key]" with empty parts dropped, or empty when the
// path does not name at least an application under Software.
std::wstring keyPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + '\\') {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (parts.size() < 3 ||
        CompareStringOrdinal(win32::Wide(parts[0]).c_str(), -1, L"Software", -1, TRUE) != CSTR_EQUAL)
        return {};
    std::string joined = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i)
        joined += '\\' + parts[i];
    return win32::Wide(joined);
}

} // namespace

Registry::Registry() = default;
Registry::~Registry() {
    Close();
}

bool Registry::CreateKey(const std::string& path) {
    return OpenKey(path);
}

bool Registry::OpenKey(const std::string& path) {
    Close();
    const std::wstring name = keyPath(path);
    if (name.empty())
        return false;
    // As with a settings file, a key that is missing comes into being on
    // its first use.
    auto key = std::make_unique<Key>();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key->handle,
                        nullptr) != ERROR_SUCCESS) {
        key->handle = nullptr;
        return false;
    }
    m_key = std::move(key);
    return true;
}

std::string Registry::QueryValue(const std::string& name) const {
    if (!m_key)
        return {};
    const std::wstring valueName = win32::Wide(name);
    ::DWORD bytes = 0;
    if (RegGetValueW(m_key->handle, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS)
        return {};
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
    bytes = ::DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(m_key->handle, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS)
        return {};
    const std::u16string u(text.data(), text.data() + wcsnlen(text.data(), text.size()));
    return Utf16ToSystem(u);
}

bool Registry::SetValue(const std::string& name, const std::string& value) {
    if (!m_key)
        return false;
    const std::wstring text = win32::Wide(value);
    return RegSetValueExW(m_key->handle, win32::Wide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const ::BYTE*>(text.c_str()),
                          ::DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void Registry::Close() {
    m_key.reset();
}

} // namespace platform

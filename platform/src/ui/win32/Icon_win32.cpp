// Icons on the window manager: the ICON resource's .ico file is read in
// place, and each image size is made into a window-manager icon once, with
// CreateIconFromResourceEx, when the back end first asks for it.

// clang-format off: the layer's headers before <windows.h>, which makes
// macros of the names WindowDefs.h declares.
#include "platform/Resources.h"
#include "platform/ui/Icon.h"
#include "platform/ui/WindowDefs.h"

#include "WindowsApi.h"
// clang-format on

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace platform {

struct IconData {
    const BYTE* bytes = nullptr; // the .ico file
    DWORD size = 0;
    std::map<int, ::HICON> native; // by size in pixels
};

namespace {

struct DirectoryEntry {
    int width;
    DWORD length;
    DWORD offset;
};

// The images of an .ico file (ICONDIR, then one ICONDIRENTRY of 16 bytes
// each); empty when the file is not one or an image lies outside it.
std::vector<DirectoryEntry> readDirectory(const BYTE* bytes, DWORD size) {
    auto word = [bytes](DWORD at) { return DWORD(bytes[at] | bytes[at + 1] << 8); };
    auto dword = [&word](DWORD at) { return word(at) | word(at + 2) << 16; };
    std::vector<DirectoryEntry> entries;
    if (size < 6 || word(0) != 0 || word(2) != 1)
        return entries;
    const DWORD count = word(4);
    for (DWORD i = 0; i < count; ++i) {
        const DWORD at = 6 + 16 * i;
        if (at + 16 > size)
            return {};
        DirectoryEntry e{bytes[at] == 0 ? 256 : bytes[at], dword(at + 8), dword(at + 12)};
        if (e.offset > size || e.length > size - e.offset || e.length == 0)
            return {};
        entries.push_back(e);
    }
    return entries;
}

} // namespace

HICON LoadIcon(UINT id) {
    static std::map<UINT, std::unique_ptr<IconData>> loaded;
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second.get();
    HRSRC res = FindResource(RT_ICON, id);
    const void* bytes = LockResource(LoadResource(res));
    if (bytes == nullptr)
        return nullptr;
    auto data = std::make_unique<IconData>();
    data->bytes = static_cast<const BYTE*>(bytes);
    data->size = SizeofResource(res);
    if (readDirectory(data->bytes, data->size).empty())
        return nullptr;
    return loaded.emplace(id, std::move(data)).first->second.get();
}

int GetSystemMetrics(int index) {
    return ::GetSystemMetrics(index);
}

::HICON win32::NativeIcon(HICON icon, int size) {
    if (icon == nullptr)
        return nullptr;
    auto* data = const_cast<IconData*>(icon);
    if (auto it = data->native.find(size); it != data->native.end())
        return it->second;
    // The image of that size, else the smallest larger one, else the
    // largest; the window manager scales it to `size`.
    const std::vector<DirectoryEntry> entries = readDirectory(data->bytes, data->size);
    const DirectoryEntry* best = nullptr;
    for (const DirectoryEntry& e : entries) {
        if (best == nullptr)
            best = &e;
        const bool fits = e.width >= size, bestFits = best->width >= size;
        if ((fits && (!bestFits || e.width < best->width)) ||
            (!fits && !bestFits && e.width > best->width))
            best = &e;
    }
    ::HICON made = nullptr;
    if (best != nullptr) {
        // The call reads the image in place but takes a writable pointer.
        made = CreateIconFromResourceEx(const_cast<BYTE*>(data->bytes + best->offset), best->length,
                                        TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
    }
    data->native[size] = made;
    return made;
}

} // namespace platform

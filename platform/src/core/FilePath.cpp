#include "platform/FilePath.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

// "C:" at the start of a Windows path; nothing elsewhere.
std::string driveOf(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
#else
    (void)path;
#endif
    return {};
}

} // namespace

std::string FolderOfPath(const std::string& path) {
    const std::string drive = driveOf(path);
    const std::string rest = path.substr(drive.size());
    const std::size_t last = rest.find_last_of(kSeparators);
    return drive + (last == std::string::npos ? std::string() : rest.substr(0, last + 1));
}

bool IsFolder(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide = NativePath(path).wstring();
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES
                                          : ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

std::string PathInFolder(const std::string& folder, const std::string& relative) {
    std::filesystem::path path = NativePath(folder) / NativePath(relative);
    return Utf8Path(path.make_preferred());
}

// Through char8_t, which std::filesystem reads and writes as UTF-8 on every
// system (a char string is read in the C library's code page on Windows).
std::filesystem::path NativePath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Utf8GenericPath(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

} // namespace platform

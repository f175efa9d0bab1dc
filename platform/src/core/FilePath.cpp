#include "platform/FilePath.h"

#include "platform/CodePage.h"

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

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    const bool ends = std::string(kSeparators).find(folder.back()) != std::string::npos;
    return ends ? folder + name : folder + "/" + name;
}

std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
    const std::u16string wide = SystemToUtf16(path);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    return std::filesystem::path(path);
#endif
}

std::string Utf8Path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring wide = path.wstring();
    return Utf16ToSystem(std::u16string(wide.begin(), wide.end()));
#else
    return path.string();
#endif
}

} // namespace platform

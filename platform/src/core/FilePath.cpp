#include "platform/FilePath.h"

#include <sys/stat.h>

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
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    const bool ends = std::string(kSeparators).find(folder.back()) != std::string::npos;
    return ends ? folder + name : folder + "/" + name;
}

} // namespace platform

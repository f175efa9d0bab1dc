#include "platform/TempFile.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kAttempts = 100;

std::string uniquePart() {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string part;
    quint32 value = QRandomGenerator::global()->generate();
    for (int i = 0; i < 8; ++i, value >>= 4)
        part.push_back(kDigits[value & 0xF]);
    return part;
}

} // namespace

std::string TempPath() {
    // Qt answers an empty path when TMPDIR names a folder that does not
    // exist; keep the folder named then, so that creating a file in it fails
    // instead of landing in the root folder.
    const QString path = QDir::tempPath();
    if (path.isEmpty())
        return QDir::cleanPath(qEnvironmentVariable("TMPDIR")).toStdString();
    return path.toStdString();
}

std::string CreateTempFile(const std::string& folder, std::string_view prefix, std::string* reason,
                           unsigned mode) {
    int error = folder.empty() ? ENOENT : EEXIST;
    for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
        std::string path = folder + "/" + std::string(prefix) + uniquePart() + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        error = errno;
    }
    if (reason != nullptr)
        *reason = std::strerror(error);
    return {};
}

bool RemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

std::string ResolveLink(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        const auto target = std::filesystem::canonical(path, error);
        if (!error)
            return target.string();
    }
    return path;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* reason) {
    struct stat existing {};
    if (::stat(to.c_str(), &existing) == 0)
        ::chmod(from.c_str(), existing.st_mode & 07777);
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (reason != nullptr)
        *reason = std::strerror(errno);
    return false;
}

} // namespace platform

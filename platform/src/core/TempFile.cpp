#include "platform/TempFile.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

} // namespace platform

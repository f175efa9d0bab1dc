#include "platform/TempFile.h"

#include "../../testing/TestHooks.h"
#include "FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr int kAttempts = 100;
bool g_anonymousAllowed = true;

// Whether `error` from an O_TMPFILE open means the file system (or the
// kernel) cannot make files without a name, so a named one must do.
bool anonymousUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Whether a file of this process can be given a name through /proc, which
// linking a file without a name needs.
bool canLinkAnonymous() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

bool syncFolder(int dirFd) {
    // A folder opened only for its path cannot be synced; the rename is then
    // as durable as the file system makes it on its own.
    return ::fsync(dirFd) == 0 || errno == EBADF || errno == EINVAL || errno == EROFS;
}

} // namespace

std::string TempPath() {
    const char* variable = std::getenv("TMPDIR");
    const std::filesystem::path named =
        std::filesystem::path(variable != nullptr && *variable != '\0' ? variable : "/tmp")
            .lexically_normal();
    // Links resolved where the folder exists; a folder that does not exist
    // stays named, so that creating a file in it fails instead of landing
    // anywhere else.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(named, error);
    std::string path = error ? named.string() : resolved.string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

TempFolder::TempFolder() {
    std::string pattern = TempPath() + "/tessaly-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

bool TempFile::Create(const std::string& folder, std::string_view prefix, unsigned mode,
                      bool linkable) {
    Close();
    m_error.clear();
    m_errno = 0;
    if (folder.empty())
        return fail(ENOENT); // never the root folder by accident
    m_dirFd = detail::OpenFolder(folder);
    if (m_dirFd < 0)
        return fail(errno);
    if (g_anonymousAllowed && (!linkable || canLinkAnonymous())) {
        // O_EXCL with O_TMPFILE: this file can never be linked into a folder.
        const int flags = O_TMPFILE | O_RDWR | O_CLOEXEC | (linkable ? 0 : O_EXCL);
        m_fd = ::openat(m_dirFd, ".", flags, mode);
        if (m_fd >= 0) {
            m_anonymous = true;
            return true;
        }
        if (!anonymousUnsupported(errno))
            return fail(errno);
    }
    return createNamed(prefix, mode, linkable);
}

bool TempFile::createNamed(std::string_view prefix, unsigned mode, bool keepName) {
    m_anonymous = false;
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
        std::string name = std::string(prefix) + detail::UniquePart() + ".tmp";
        // The name is held for clean-up before the file exists, so that no
        // signal can come between the two.
        const int slot = detail::HoldNameForCleanup(m_dirFd, name.c_str());
        m_fd = ::openat(m_dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
        if (m_fd >= 0) {
            m_name = std::move(name);
            m_slot = slot;
            if (!keepName)
                dropName();
            return true;
        }
        error = errno;
        detail::ReleaseCleanupName(slot);
    }
    return fail(error);
}

void TempFile::dropName() {
    if (!m_name.empty())
        ::unlinkat(m_dirFd, m_name.c_str(), 0);
    detail::ReleaseCleanupName(m_slot);
    m_slot = -1;
    m_name.clear();
}

bool TempFile::LinkAs(const std::string& name) {
    if (!IsOpen()) {
        m_error = std::strerror(EBADF);
        return false;
    }
    if (::fsync(m_fd) != 0)
        return fail(errno);
    if (m_anonymous) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        // A free name takes the file in one step; an existing file is
        // replaced through a short temporary name and a rename.
        if (::linkat(AT_FDCWD, self.c_str(), m_dirFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST)
                return fail(errno);
            int error = EEXIST;
            for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
                std::string temporary = ".TY" + detail::UniquePart() + ".tmp";
                const int slot = detail::HoldNameForCleanup(m_dirFd, temporary.c_str());
                if (::linkat(AT_FDCWD, self.c_str(), m_dirFd, temporary.c_str(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    m_name = std::move(temporary);
                    m_slot = slot;
                    error = 0;
                } else {
                    error = errno;
                    detail::ReleaseCleanupName(slot);
                }
            }
            if (error != 0)
                return fail(error);
        }
        m_anonymous = false;
    }
    if (!m_name.empty()) {
        if (::renameat(m_dirFd, m_name.c_str(), m_dirFd, name.c_str()) != 0)
            return fail(errno); // Close removes the temporary name
        detail::ReleaseCleanupName(m_slot);
        m_slot = -1;
        m_name.clear();
    }
    struct stat mine {
    }, placed{};
    if (::fstat(m_fd, &mine) != 0 ||
        ::fstatat(m_dirFd, name.c_str(), &placed, AT_SYMLINK_NOFOLLOW) != 0 ||
        mine.st_dev != placed.st_dev || mine.st_ino != placed.st_ino) {
        m_errno = EEXIST;
        m_error = "another program replaced the file while it was being put in place";
        Close();
        return false;
    }
    if (!syncFolder(m_dirFd))
        return fail(errno);
    return true;
}

void TempFile::Close() {
    if (m_fd >= 0)
        dropName();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_fd = -1;
    m_dirFd = -1;
    m_anonymous = false;
}

void SetAnonymousTempFiles(bool allowed) {
    g_anonymousAllowed = allowed;
}

} // namespace platform

/*
 * Holds a folder open by descriptor on POSIX systems and reaches its entries by name relative to
 * that descriptor, so that a later rename along the folder's path does not redirect the calls.
 * EntryAt looks at a name without following links, and the methods that make folders and files use
 * it to explain or refuse what is in the way. A file is made by OpenFileAt, filled by
 * FolderFile::Write and finished by FolderFile::Close, which removes it again after a failed write
 * or close. Folder methods that return false leave the reason in m_error.
 */
#include "platform/Folder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

std::string Folder::PathOf(const std::string& name) const {
    if (m_path.empty() || m_path.back() == '/')
        return m_path + name;
    return m_path + "/" + name;
}

bool Folder::Open(const std::string& path, bool create) {
    Close();
    m_path = path;
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        // This case is told apart first so that a plain file at the path gets the same wording as
        // the open below would give it.
        if (ec && std::filesystem::exists(path) && !std::filesystem::is_directory(path))
            return fail("not a folder");
        // file_exists is let through: the open with O_DIRECTORY decides whether what stands there
        // will do.
        if (ec && ec != std::errc::file_exists)
            return fail(ec.message());
    }
    // No O_NOFOLLOW here: the path given for the held folder may lead through links, unlike the
    // names opened inside it.
    m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return errno == ENOTDIR ? fail("not a folder") : failErrno(errno);
    return true;
}

bool Folder::MakeFolderAt(const std::string& name) const {
    if (::mkdirat(m_fd, name.c_str(), 0777) == 0)
        return true;
    // An existing folder counts as made. A link to a folder does not, since EntryAt reports the
    // link itself.
    if (errno == EEXIST && EntryAt(name) == Entry::Folder)
        return true;
    return failErrno(errno);
}

bool Folder::OpenFolderAt(const std::string& name, Folder& folder, bool create) const {
    // Closing comes first, so the folder passed in has to be another object than this one, whose
    // descriptor is still needed below.
    folder.Close();
    folder.m_path = PathOf(name);
    if (create && !MakeFolderAt(name))
        return folder.fail(m_error);
    // O_NOFOLLOW: a link named `name` fails (ELOOP) instead of being entered.
    folder.m_fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder.m_fd >= 0)
        return true;
    // Saved at once, because the EntryAt call below makes a system call that may change errno.
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
        m_error = folder.m_error = EntryAt(name) == Entry::Link
                                       ? "a symbolic link, not a folder; it is not followed"
                                       : "not a folder";
        return false;
    }
    folder.failErrno(error);
    m_error = folder.m_error;
    return false;
}

Folder::Entry Folder::EntryAt(const std::string& name) const {
    struct stat info {};
    if (::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry::None;
    if (S_ISLNK(info.st_mode))
        return Entry::Link;
    if (S_ISDIR(info.st_mode))
        return Entry::Folder;
    if (S_ISREG(info.st_mode))
        return Entry::File;
    return Entry::Other;
}

namespace {

std::string entryProblem(Folder::Entry entry) {
    switch (entry) {
    case Folder::Entry::Link:
        return "a symbolic link stands there; it is neither followed nor replaced";
    case Folder::Entry::Folder:
        return "a folder stands there";
    case Folder::Entry::Other:
        return "a FIFO, device or socket stands there; it is neither opened nor replaced";
    default:
        return {};
    }
}

} // namespace

int Folder::OpenFileAt(const std::string& name, bool replace) const {
    const Entry entry = EntryAt(name);
    if (entry != Entry::None && entry != Entry::File) {
        fail(entryProblem(entry));
        return -1;
    }
    // ENOENT means that the file went away after the look, which is as good as having removed it.
    if (entry == Entry::File && replace && ::unlinkat(m_fd, name.c_str(), 0) != 0 &&
        errno != ENOENT) {
        failErrno(errno);
        return -1;
    }
    // O_EXCL with O_CREAT never follows a link, and fails on anything that
    // another program put under the name in the meantime.
    const int fd = ::openat(m_fd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // With EEXIST the name is looked at again, so that the message tells what stands there now
        // and not what was seen before the open.
        const Entry now = errno == EEXIST ? EntryAt(name) : Entry::None;
        if (now != Entry::None && now != Entry::File)
            fail(entryProblem(now));
        else
            failErrno(errno);
    }
    return fd;
}

bool Folder::RemoveFileAt(const std::string& name) const {
    if (::unlinkat(m_fd, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    return failErrno(errno);
}

std::vector<std::string> Folder::Names() const {
    std::vector<std::string> names;
    // A second descriptor is opened because closedir closes the one it was given; m_fd stays open,
    // and each listing starts at the first entry.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool Folder::SyncAll() const {
#ifdef __linux__
    if (::syncfs(m_fd) == 0)
        return true;
    return failErrno(errno);
#else
    ::sync();
    return true;
#endif
}

bool FolderFile::Write(const void* data, std::size_t size) {
    // The first write error sticks: later writes are refused, and Close still sees the error.
    if (m_fd < 0 || m_errno != 0)
        return false;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(m_fd, at, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write of nothing sets no errno, so EIO stands in for it and the loop cannot spin.
            m_errno = done < 0 ? errno : EIO;
            return false;
        }
        at += done;
        size -= std::size_t(done);
    }
    return true;
}

bool FolderFile::Close() {
    if (m_fd < 0) {
        m_error = Path() + ": " + std::strerror(EBADF);
        return false;
    }
    // An interrupted close is not counted as an error and not repeated, since on Linux the
    // descriptor is already released by then.
    if (::close(std::exchange(m_fd, -1)) != 0 && m_errno == 0 && errno != EINTR)
        m_errno = errno;
    if (m_errno == 0)
        return true;
    // A file with missing content must not stay behind under its name.
    m_folder->RemoveFileAt(m_name);
    m_error = Path() + ": " + std::strerror(m_errno);
    return false;
}

} // namespace platform

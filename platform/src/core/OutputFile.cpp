/*
 * Opens the place where output goes and lets the caller's rule choose between a temporary file
 * that later replaces what stands at the path and writing into the existing object itself. Open
 * resolves links one at a time, finds the kind of the last entry and asks the rule; openInPlace
 * asks again about what it really opened. Commit runs carryOverIdentity just before a replacement
 * takes its name, so owner and permissions come from the file standing there at that moment.
 * Failures go through fail, which drops whatever was opened so far.
 */
#include "platform/OutputFile.h"

#include "FifoPeer.h"
#include "FileNames.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

struct PathParts {
    std::string folder;
    std::string name;
    bool folderOnly = false; // the path ended in '/': it can only name a folder
};

// Splits off the last name without touching the file system. "a/b//" gives folder "a", name "b"
// and folderOnly; "x" gives "." and "x"; "/x" gives "/" and "x". The root has no last name, so it
// becomes "." in "/".
PathParts splitPath(std::string path) {
    PathParts parts;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
        parts.folderOnly = true;
    }
    const std::size_t slash = path.rfind('/');
    if (path == "/") {
        parts.folder = "/";
        parts.name = ".";
    } else if (slash == std::string::npos) {
        parts.folder = ".";
        parts.name = path;
    } else {
        parts.folder = slash == 0 ? "/" : path.substr(0, slash);
        parts.name = path.substr(slash + 1);
    }
    return parts;
}

// The kernel's protected symlinks rule: in a sticky world-writable folder
// only the follower's own links and those of the folder's owner are followed.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    // Both bits are needed for the rule to apply; in any other folder the link may be followed
    // whoever owns it.
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

bool readLink(int dirFd, const std::string& name, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t got = ::readlinkat(dirFd, name.c_str(), buffer.data(), buffer.size());
        if (got < 0)
            return false;
        // readlinkat cuts a long target without saying so, so a full buffer may be a cut one. A
        // target of 300 bytes fills the first 256, the buffer doubles to 512, and the next call
        // returns 300.
        if (std::size_t(got) < buffer.size()) {
            target.assign(buffer.data(), std::size_t(got));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool isProcFolder(int dirFd) {
    struct statfs info {};
    return ::fstatfs(dirFd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// Closes the descriptor on every way out of a round in Open, including the early returns. It is
// not copyable, as two owners would close the same number twice.
class FolderHandle {
public:
    explicit FolderHandle(int fd) : m_fd(fd) {}
    ~FolderHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool OutputFile::Open(const std::string& path, OutputRule rule) {
    Discard();
    m_error.clear();
    m_errorPath.clear();
    // Stored after Discard, which resets it. openInPlace and carryOverIdentity ask the rule again
    // later.
    m_rule = rule;
    if (rule == nullptr)
        return failErrno(path, EINVAL);
    if (path.empty())
        return failErrno(path, ENOENT);
    // Each round handles one path; a link replaces current by its target and starts the next
    // round. Messages name current, the path reached so far, and not always the one the caller
    // gave.
    std::string current = path;
    for (int links = 0;; ++links) {
        const PathParts parts = splitPath(current);
        const FolderHandle folder(detail::OpenFolder(parts.folder));
        if (folder.get() < 0)
            return failErrno(detail::FolderLabel(parts.folder), errno);
        FileKind kind = FileKind::Folder;
        struct stat info {};
        if (parts.name == "." || parts.name == "..") {
            // They name a folder, whatever the file system says.
        } else if (::fstatat(folder.get(), parts.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing name is fine for a new file, but not with a slash at the end, which asks
            // for an existing folder.
            if (errno != ENOENT || parts.folderOnly)
                return failErrno(current, errno);
            kind = FileKind::None;
        } else if (S_ISLNK(info.st_mode)) {
            struct stat folderInfo {};
            if (::fstat(folder.get(), &folderInfo) != 0)
                return failErrno(detail::FolderLabel(parts.folder), errno);
            if (!mayFollow(folderInfo, info))
                return fail(current, "a symbolic link of another user in a shared folder (sticky "
                                     "and writable by all) is not followed");
            // The count starts at 0, so 40 links are followed and the 41st gives ELOOP. This also
            // ends a loop of links that point at each other.
            if (links >= kMaxLinks)
                return failErrno(path, ELOOP);
            std::string target;
            if (!readLink(folder.get(), parts.name, target))
                return failErrno(current, errno);
            // /proc/self/fd/1 and its like name an open pipe or socket
            // ("pipe:[1234]"), not a path: only the kernel can follow them,
            // and what they lead to can only be written in place.
            if (!target.starts_with('/') && isProcFolder(folder.get())) {
                struct stat opened {};
                // The flag 0 makes the kernel follow the link, so this is the kind of the open
                // object and not of the link.
                if (::fstatat(folder.get(), parts.name.c_str(), &opened, 0) != 0)
                    return failErrno(current, errno);
                const OutputDecision decision = rule(detail::KindOfMode(opened.st_mode));
                if (decision.action == OutputAction::Refuse)
                    return fail(current, decision.reason);
                if (decision.action == OutputAction::Replace)
                    return fail(current, "names a file that is open in a program, which can only "
                                         "be written in place");
                return openInPlace(folder.get(), parts.name, current, true);
            }
            // A relative target counts from the folder that holds the link: "out/a" pointing to
            // "../b" continues as "out/../b".
            current = target.starts_with('/') ? target : parts.folder + "/" + target;
            // The demand for a folder survives the link, otherwise "link/" could end up writing a
            // file.
            if (parts.folderOnly)
                current += '/';
            continue;
        } else {
            kind = detail::KindOfMode(info.st_mode);
        }
        // A name with a slash at the end is refused before the rule is asked, unless it is a
        // folder.
        if (parts.folderOnly && kind != FileKind::Folder)
            return failErrno(current, ENOTDIR);
        const OutputDecision decision = rule(kind);
        if (decision.action == OutputAction::Refuse)
            return fail(current, decision.reason);
        if (decision.action == OutputAction::InPlace)
            return openInPlace(folder.get(), parts.name, current);
        // A replacement beside what stands there.
        if (!m_temp.Create(parts.folder, ".TY", 0666, true))
            return fail(detail::FolderLabel(parts.folder), m_temp.Error());
        // From here on Commit and Descriptor work on m_temp. m_name has no folder part, since it
        // is looked up and linked relative to the folder the temporary file was made in.
        m_kind = Kind::Replace;
        m_name = parts.name;
        m_path = current;
        m_folder = parts.folder;
        return true;
    }
}

// Opens what already stands at the name for writing, by connecting to a socket or opening anything
// else. followLink is set only for the /proc links, which the kernel alone can resolve. m_kind is
// set at the very end, so a failure on the way leaves the object closed.
bool OutputFile::openInPlace(int dirFd, const std::string& name, const std::string& path,
                             bool followLink) {
    struct stat info {};
    if (!followLink && ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISSOCK(info.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its terminating zero must both fit in sun_path, hence >= and not >.
        if (path.size() >= sizeof address.sun_path)
            return failErrno(path, ENAMETOOLONG);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 ||
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return failErrno(path, errno);
    } else {
        // Opened without following a link: the name was checked as it stood.
        // And without waiting: a FIFO that no program reads fails (ENXIO),
        // after a short wait for a reader, instead of blocking until one comes.
        const int openFlags =
            O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW);
        // ENXIO is what a FIFO without a reader gives to a non-blocking open, so only that error
        // is retried, until the deadline; others end the loop at once.
        const auto deadline = std::chrono::steady_clock::now() + detail::kFifoPeerWait;
        while ((m_fd = ::openat(dirFd, name.c_str(), openFlags)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(detail::kFifoPeerStep);
        if (m_fd < 0 && errno == ENXIO)
            return fail(path, "is a FIFO that no program reads from");
        if (m_fd < 0)
            return failErrno(path, errno);
        if (::fstat(m_fd, &info) != 0)
            return failErrno(path, errno);
        // O_NONBLOCK was wanted for the open alone. Left on, a write to a full pipe would fail
        // with EAGAIN instead of waiting for the reader.
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return failErrno(path, errno);
        // The kind comes from the open descriptor, so the rule judges the object that will be
        // written, even if the name changed hands after the first look.
        if (const FileKind kind = detail::KindOfMode(info.st_mode);
            m_rule(kind).action != OutputAction::InPlace)
            return replacedWhileOpened(kind, path);
    }
    m_kind = Kind::InPlace;
    m_path = path;
    return true;
}

bool OutputFile::OpenStandardOutput() {
    Discard();
    m_error.clear();
    m_errorPath.clear();
    // A duplicate is used because Commit and Discard close m_fd; the process's own standard output
    // stays open.
    m_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0)
        return failErrno("standard output", errno);
    m_kind = Kind::StandardOutput;
    m_path = "standard output";
    return true;
}

// Gives the temporary file the owner, group and permissions of the file it is about to replace.
// Returns true without changing anything if nothing stands at the name, which is the case for new
// output.
bool OutputFile::carryOverIdentity() {
    struct stat old {};
    if (::fstatat(m_temp.FolderDescriptor(), m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || failErrno(m_path, errno);
    // Something may have been put at the name since Open, so the rule must still allow replacing
    // it.
    if (const FileKind kind = detail::KindOfMode(old.st_mode);
        m_rule(kind).action != OutputAction::Replace)
        return replacedWhileWritten(kind);
    // The mode is set after the owner, since a change of owner may clear mode bits. A failed
    // change of owner is tolerated, a failed fchmod is not. An old mode of 06755 is carried over
    // as 0755.
    const int fd = m_temp.Descriptor();
    struct stat mine {};
    if (::fstat(fd, &mine) != 0)
        return failErrno(m_path, errno);
    // Owner and group as far as the caller may set them: root both, the
    // owner a group of its own.
    if ((old.st_uid != mine.st_uid || old.st_gid != mine.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != mine.st_gid)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    // The permission bits, never setuid and setgid onto new content.
    if (::fchmod(fd, old.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0)
        return failErrno(m_path, errno);
    return true;
}

} // namespace platform

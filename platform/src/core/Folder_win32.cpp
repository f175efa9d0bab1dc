/*
 * Does for Windows what the POSIX code does with descriptors: holds a folder, looks at the names
 * in it, and makes, lists and removes entries. Each name is joined to m_path by PathOf and
 * converted to a wide path before a system call, and Windows error codes are turned into errno
 * values so that both systems report alike. Handles are wrapped as C runtime descriptors, which
 * lets the shared code own and close them. A FolderFile is flushed and closed in its Close, and
 * removed if any step failed.
 */
#include "platform/Folder.h"

#include "FileNames.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <utility>

// Windows opens names by path, not relative to a folder's handle: the held
// handle (shared for reading and writing, not for deleting) keeps the folder
// from being renamed or removed meanwhile, a link (a reparse point) at a name
// is refused before and after it is opened, and new files are made with
// CREATE_NEW, which fails on anything that stands there.

namespace platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool wide(const std::string& path, std::wstring& out) {
    return detail::WidePath(path, out);
}

// Has to be called right after the failing call, before another one replaces the thread's last
// error.
int lastErrno() {
    return detail::ErrnoOf(::GetLastError());
}

// A folder's handle as a descriptor: -1 with errno set on failure.
int openFolderHandle(const std::string& path, bool followLink) {
    std::wstring name;
    if (!wide(path, name))
        return -1;
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. With
    // FILE_FLAG_OPEN_REPARSE_POINT a link is opened itself, not its target, so that the attribute
    // check below can see it.
    HANDLE handle = ::CreateFileW(
        name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = lastErrno();
        return -1;
    }
    // The attributes are read from the open handle and not from the path, so they belong to the
    // very object that was opened.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (!followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        ::CloseHandle(handle);
        // Set after CloseHandle, so that nothing in between can change it. Callers take ENOTDIR to
        // mean a link as well as something that is no folder.
        errno = ENOTDIR;
        return -1;
    }
    // On success the descriptor owns the handle and closing it closes both; only on failure does
    // the handle still have to be closed here.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (fd < 0)
        ::CloseHandle(handle);
    return fd;
}

} // namespace

std::string Folder::PathOf(const std::string& name) const {
    // Either separator at the end is accepted, so "C:/out/" and "C:\out\" get no second one.
    if (m_path.empty() || m_path.back() == '/' || m_path.back() == '\\')
        return m_path + name;
    return m_path + "\\" + name;
}

bool Folder::Open(const std::string& path, bool create) {
    Close();
    m_path = path;
    if (create) {
        // Each missing folder of the path, from the top down.
        for (std::size_t at = path.find_first_of("\\/", 3); ; at = path.find_first_of("\\/", at + 1)) {
            // The search starts at offset 3 to step over a drive prefix: for "C:\a\b" it finds
            // offset 4 and makes "C:\a", then finds no more separators and makes the whole path.
            std::wstring name;
            if (!wide(at == std::string::npos ? path : path.substr(0, at), name))
                return failErrno(errno);
            // A failure on an upper folder is passed over, since it may exist without the right to
            // create it; only the last folder's result counts, and it fails if an upper one is
            // really missing.
            if (!name.empty() && !::CreateDirectoryW(name.c_str(), nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS && at == std::string::npos)
                return failErrno(lastErrno());
            if (at == std::string::npos)
                break;
        }
    }
    // Links are followed for the folder the caller names; only the names inside it are held to the
    // rule against links.
    m_fd = openFolderHandle(path, true);
    if (m_fd < 0)
        return errno == ENOTDIR ? fail("not a folder") : failErrno(errno);
    return true;
}

bool Folder::MakeFolderAt(const std::string& name) const {
    std::wstring path;
    if (!wide(PathOf(name), path))
        return failErrno(errno);
    if (::CreateDirectoryW(path.c_str(), nullptr))
        return true;
    // Converted before EntryAt, whose own system calls would replace the last error.
    const int error = lastErrno();
    if (error == EEXIST && EntryAt(name) == Entry::Folder)
        return true;
    return failErrno(error);
}

bool Folder::OpenFolderAt(const std::string& name, Folder& folder, bool create) const {
    folder.Close();
    folder.m_path = PathOf(name);
    if (create && !MakeFolderAt(name))
        return folder.fail(m_error);
    // On failure this leaves errno set, and ENOTDIR covers both a link and a non-folder; EntryAt
    // then tells which of the two to report.
    folder.m_fd = openFolderHandle(PathOf(name), false);
    if (folder.m_fd >= 0)
        return true;
    const int error = errno;
    if (error == ENOTDIR) {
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
    std::wstring path;
    if (!wide(PathOf(name), path))
        return Entry::None;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Entry::None;
    // Tested before the folder attribute, because a link to a folder carries both and would
    // otherwise pass as a folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Entry::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Entry::Folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return Entry::Other;
    return Entry::File;
}

namespace {

std::string entryProblem(Folder::Entry entry) {
    switch (entry) {
    case Folder::Entry::Link:
        return "a symbolic link stands there; it is neither followed nor replaced";
    case Folder::Entry::Folder:
        return "a folder stands there";
    case Folder::Entry::Other:
        return "a device stands there; it is neither opened nor replaced";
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
    std::wstring path;
    if (!wide(PathOf(name), path)) {
        failErrno(errno);
        return -1;
    }
    // A file that went away after the look needs no deleting, so ERROR_FILE_NOT_FOUND is no
    // failure.
    if (entry == Entry::File && replace && !::DeleteFileW(path.c_str()) &&
        ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        failErrno(lastErrno());
        return -1;
    }
    // CREATE_NEW fails on anything that another program put under the name
    // in the meantime, a link included.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = lastErrno();
        // Something appeared after the first look; a second look lets the message name its kind. A
        // regular file there gets the plain EEXIST text.
        const Entry now = error == EEXIST ? EntryAt(name) : Entry::None;
        if (now != Entry::None && now != Entry::File)
            fail(entryProblem(now));
        else
            failErrno(error);
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        // The reason is stored before the clean-up calls, which could change errno. The new file
        // is deleted as well, since no descriptor will exist to finish it.
        failErrno(errno);
        ::CloseHandle(handle);
        ::DeleteFileW(path.c_str());
    }
    return fd;
}

bool Folder::RemoveFileAt(const std::string& name) const {
    std::wstring path;
    if (!wide(PathOf(name), path))
        return failErrno(errno);
    // A file that is already gone counts as removed, so that clean-up can be repeated.
    if (::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    return failErrno(lastErrno());
}

std::vector<std::string> Folder::Names() const {
    std::vector<std::string> names;
    std::wstring pattern;
    // FindFirstFileW takes a pattern, not a folder: "C:\out" is listed through "C:\out\*".
    if (!wide(PathOf("*"), pattern))
        return names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(detail::Utf8OfWide(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool Folder::SyncAll() const {
    // Windows has no sync of a whole file system for a program without
    // administrator rights: each FolderFile is flushed as it is closed.
    return true;
}

bool FolderFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_errno != 0)
        return false;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        // _write takes an unsigned count but returns an int, so a piece must fit in an int. At 1
        // GiB a piece, 2.5 GiB goes out as 1, 1 and 0.5 GiB if each piece is written whole.
        const unsigned chunk = size > (1u << 30) ? (1u << 30) : unsigned(size);
        const int done = ::_write(m_fd, at, chunk);
        if (done <= 0) {
            // A result of zero sets no errno, so it is recorded as EIO.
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
    // The flush needs the open handle and so comes before _close. It is skipped after a failed
    // write, whose error is kept and whose file is removed anyway.
    if (m_errno == 0 && !detail::SyncHandle(detail::HandleOf(m_fd)))
        m_errno = errno;
    // m_fd is emptied before the result is known, so the descriptor is not closed a second time by
    // discard.
    if (::_close(std::exchange(m_fd, -1)) != 0 && m_errno == 0)
        m_errno = errno;
    if (m_errno == 0)
        return true;
    m_folder->RemoveFileAt(m_name);
    m_error = Path() + ": " + std::strerror(m_errno);
    return false;
}

} // namespace platform

#include "platform/OutputFile.h"

#include "FileNames.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

struct PathParts {
    std::string folder;
    std::string name;
    bool folderOnly = false; // the path ended in a separator: only a folder
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

PathParts splitPath(std::string path) {
    PathParts parts;
    while (path.size() > 1 && isSeparator(path.back()) &&
           !(path.size() == 3 && path[1] == ':')) {
        path.pop_back();
        parts.folderOnly = true;
    }
    const std::size_t separator = path.find_last_of("\\/");
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (separator == std::string::npos) {
        parts.folder = drive ? path.substr(0, 2) : ".";
        parts.name = drive ? path.substr(2) : path;
    } else {
        parts.folder = separator == 0 || (drive && separator == 2) ? path.substr(0, separator + 1)
                                                                   : path.substr(0, separator);
        parts.name = path.substr(separator + 1);
    }
    return parts;
}

// What stands at a path (FileKind::None: nothing); false with `error` set
// when that cannot be told.
bool whatStands(const std::wstring& path, FileKind& kind, DWORD& error) {
    HANDLE handle = ::CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        kind = FileKind::None;
        return error == ERROR_FILE_NOT_FOUND;
    }
    kind = detail::KindOfHandle(handle);
    ::CloseHandle(handle);
    return true;
}

// The file a link at `path` leads to, as a whole path; `path` itself when
// it is no link or cannot be followed.
std::wstring finalPath(const std::wstring& path) {
    HANDLE handle = ::CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()), 0);
    if (length >= resolved.size()) {
        resolved.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()), 0);
    }
    ::CloseHandle(handle);
    if (length == 0 || length >= resolved.size())
        return path;
    resolved.resize(length);
    return resolved;
}

// Windows does not replace a read-only file; the check is made here too, so
// that the answer comes before the output is written, and is the same on
// file systems (and emulators) that would replace it.
bool isReadOnly(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

bool OutputFile::Open(const std::string& path, OutputRule rule) {
    Discard();
    m_error.clear();
    m_errorPath.clear();
    m_rule = rule;
    if (rule == nullptr)
        return failErrno(path, EINVAL);
    if (path.empty())
        return failErrno(path, ENOENT);
    std::wstring wide;
    if (!detail::WidePath(path, wide))
        return failErrno(path, errno);
    const PathParts given = splitPath(path);
    FileKind kind = FileKind::Folder;
    DWORD error = 0;
    if (given.name.empty() || given.name == "." || given.name == "..") {
        // No name, "." and ".." name a folder.
    } else if (!whatStands(wide, kind, error)) {
        if (error == ERROR_PATH_NOT_FOUND)
            return failErrno(detail::FolderLabel(given.folder), ENOENT);
        return failErrno(path, detail::ErrnoOf(error));
    } else if (given.folderOnly && kind == FileKind::Regular) {
        return failErrno(path, ENOTDIR);
    } else if (given.folderOnly && kind == FileKind::None) {
        return failErrno(path, ENOENT);
    }
    const OutputDecision decision = rule(kind);
    if (decision.action == OutputAction::Refuse)
        return fail(path, decision.reason);
    if (decision.action == OutputAction::InPlace)
        return openInPlace(-1, given.name, path);
    // A replacement beside the path, or beside the file a link there leads
    // to.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const std::string target = link ? detail::Utf8OfWide(finalPath(wide)) : path;
    if (isReadOnly(link ? finalPath(wide) : wide))
        return failErrno(path, EACCES);
    const PathParts parts = splitPath(target);
    if (!m_temp.Create(parts.folder, ".TY", 0666, true))
        return fail(detail::FolderLabel(parts.folder), m_temp.Error());
    m_kind = Kind::Replace;
    m_name = parts.name;
    m_path = path;
    m_folder = parts.folder;
    return true;
}

bool OutputFile::openInPlace(int /*dirFd*/, const std::string& /*name*/, const std::string& path,
                             bool /*followLink*/) {
    std::wstring wide;
    if (!detail::WidePath(path, wide))
        return failErrno(path, errno);
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failErrno(path, detail::ErrnoOf(::GetLastError()));
    if (const FileKind kind = detail::KindOfHandle(handle);
        m_rule(kind).action != OutputAction::InPlace) {
        ::CloseHandle(handle);
        return replacedWhileOpened(kind, path);
    }
    m_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (m_fd < 0) {
        const int failure = errno;
        ::CloseHandle(handle);
        return failErrno(path, failure);
    }
    m_kind = Kind::InPlace;
    m_path = path;
    return true;
}

bool OutputFile::OpenStandardOutput() {
    Discard();
    m_error.clear();
    m_errorPath.clear();
    m_fd = ::_dup(1);
    if (m_fd < 0)
        return failErrno("standard output", errno);
    // Bytes as they are: no line ends turned into CR LF, no end at 0x1A.
    ::_setmode(m_fd, _O_BINARY);
    m_kind = Kind::StandardOutput;
    m_path = "standard output";
    return true;
}

bool OutputFile::carryOverIdentity() {
    // The folder's permissions pass to the new file; what must hold is that
    // the path still names what the rule replaces, not a folder or a
    // read-only file put there meanwhile.
    std::wstring wide;
    DWORD error = 0;
    if (!detail::WidePath(m_folder + "\\" + m_name, wide))
        return true;
    if (FileKind kind = FileKind::None; whatStands(wide, kind, error) && kind != FileKind::None &&
                                        m_rule(kind).action != OutputAction::Replace)
        return replacedWhileWritten(kind);
    if (isReadOnly(wide))
        return failErrno(m_path, EACCES);
    return true;
}

} // namespace platform

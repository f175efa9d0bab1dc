/*
 * Gives the file units their Windows calls and turns Win32 failures into errno values. Paths pass
 * through WidePath on the way to the wide calls, and Utf8OfWide brings system text back. Syncing a
 * descriptor goes through HandleOf to SyncHandle, which flushes disk files and treats other kinds
 * as done. Where a function reports failure through errno, it sets it just before returning false.
 */
#include "FileNames.h"

#include <windows.h>

#include <bcrypt.h>
#include <cerrno>
#include <io.h>

namespace platform::detail {

std::string UniquePart() {
    static const char kDigits[] = "0123456789ABCDEF";
    ULONG value = 0;
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        value = ::GetTickCount() ^ (::GetCurrentProcessId() << 16); // CREATE_NEW catches clashes
    std::string part;
    // Takes the lowest four bits first, so the digits come out in reverse: 0x1234ABCD gives
    // "DCBA4321".
    for (int i = 0; i < 8; ++i, value >>= 4)
        part.push_back(kDigits[value & 0xF]);
    return part;
}

bool WidePath(std::string_view path, std::wstring& wide) {
    wide.clear();
    // Handled apart, because the conversion call fails on a length of zero.
    if (path.empty())
        return true;
    // The first call only measures. MB_ERR_INVALID_CHARS makes malformed UTF-8 fail here instead
    // of being replaced, which would name a different file.
    const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                            int(path.size()), nullptr, 0);
    if (units <= 0) {
        errno = EILSEQ;
        return false;
    }
    wide.resize(std::size_t(units));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), int(path.size()),
                          wide.data(), units);
    return true;
}

std::string Utf8OfWide(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                            nullptr, nullptr);
    // A failed conversion gives an empty text.
    std::string text(std::size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), bytes,
                              nullptr, nullptr);
    return text;
}

// Several Win32 errors share one errno value, so the exact cause cannot be recovered from the
// result; a file locked by another program reads as EACCES, like a refused permission.
int ErrnoOf(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

bool CloseDescriptor(int fd) {
    return ::_close(fd) == 0;
}

bool SyncDescriptor(int fd) {
    // A descriptor without a handle becomes null, which SyncHandle counts as nothing to sync.
    return SyncHandle(HandleOf(fd));
}

std::string FolderLabel(const std::string& folder) {
    // `folder` must not be empty, since back() needs a character. Either separator at the end is
    // kept as it is.
    return folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
}

// Only a read-only medium: Windows' EACCES may as well be the file's own
// (read-only, or open elsewhere without sharing).
bool IsFolderError(int error) {
    return error == EROFS;
}

void* HandleOf(int fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    // -1 stands for an invalid descriptor and -2 for a standard stream with nothing attached; both
    // become null.
    return handle == intptr_t(-1) || handle == intptr_t(-2) ? nullptr
                                                            : reinterpret_cast<HANDLE>(handle);
}

FileKind KindOfHandle(void* handle) {
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        // A disk file whose attributes cannot be read counts as regular.
        return ::GetFileInformationByHandle(handle, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? FileKind::Folder
                   : FileKind::Regular;
    }
    case FILE_TYPE_CHAR:
        return FileKind::CharacterDevice;
    case FILE_TYPE_PIPE:
        return FileKind::Pipe;
    default:
        return FileKind::Other;
    }
}

bool IsDiskFile(void* handle) {
    return handle != nullptr && ::GetFileType(handle) == FILE_TYPE_DISK;
}

bool SyncHandle(void* handle) {
    // The kind is tested first, so FlushFileBuffers is not reached for a pipe, where it could
    // block.
    if (!IsDiskFile(handle) || ::FlushFileBuffers(handle))
        return true;
    const DWORD error = ::GetLastError();
    // These two errors are taken to mean that the handle has nothing to flush, not that data was
    // lost.
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE)
        return true;
    errno = ErrnoOf(error);
    return false;
}

} // namespace platform::detail

#include "../../testing/TestHooks.h"
#include "FileNames.h"
#include "platform/TempFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <utility>
#include <vector>
#include <windows.h>

namespace platform {

namespace {

constexpr int kAttempts = 100;
bool g_vanishing = true;

// Marks the file to be deleted when its last handle closes (true), or
// keeps it (false). The system closes the handles of a process however it
// ends, so a marked file never outlives the process.
bool setDeletePending(HANDLE handle, bool pending) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

// Renames the open file to `target` (a whole path), replacing a file there
// in one step.
bool renameTo(HANDLE handle, const std::wstring& target) {
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, target.data(), target.size() * sizeof(wchar_t));
    return ::SetFileInformationByHandle(handle, FileRenameInfo, rename, DWORD(buffer.size())) != 0;
}

// Whether `path` names the very file open as `handle`.
bool isSameFile(HANDLE handle, const std::wstring& path) {
    HANDLE placed = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (placed == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION mine{}, theirs{};
    const bool same = ::GetFileInformationByHandle(handle, &mine) &&
                      ::GetFileInformationByHandle(placed, &theirs) &&
                      mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
                      mine.nFileIndexHigh == theirs.nFileIndexHigh &&
                      mine.nFileIndexLow == theirs.nFileIndexLow;
    ::CloseHandle(placed);
    return same;
}

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

} // namespace

std::string TempPath() {
    // GetTempPathW: TMP, else TEMP, else the user's profile, else the
    // Windows folder; it may name a folder that does not exist.
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(DWORD(std::size(buffer)), buffer);
    std::string path =
        length > 0 && length < std::size(buffer) ? detail::Utf8OfWide({buffer, length}) : "";
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

TempFolder::TempFolder() {
    const std::string folder = TempPath();
    for (int attempt = 0; attempt < kAttempts && m_path.empty(); ++attempt) {
        const std::string path = folder + "\\tessaly-" + detail::UniquePart().substr(0, 6);
        std::wstring wide;
        if (!detail::WidePath(path, wide))
            return;
        if (::CreateDirectoryW(wide.c_str(), nullptr))
            m_path = path;
        else if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

// On Windows every temporary file has a name: `m_name` is its whole path.
// `m_anonymous` tells that the system deletes it with its last handle (it
// was opened to be deleted on close, or is marked delete-pending), so that
// it vanishes however the process ends; `m_slot` is 1 for a file that
// LinkAs may put in place. There are no folder descriptors.
bool TempFile::Create(const std::string& folder, std::string_view prefix, unsigned /*mode*/,
                      bool linkable) {
    Close();
    m_error.clear();
    m_errno = 0;
    if (folder.empty())
        return fail(ENOENT); // never the current folder by accident
    m_name = folder; // createNamed puts the file's name after it
    return createNamed(prefix, 0, linkable);
}

bool TempFile::createNamed(std::string_view prefix, unsigned /*mode*/, bool keepName) {
    std::string folder = std::move(m_name);
    m_name.clear();
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
        const std::string path = folder + std::string(prefix) + detail::UniquePart() + ".tmp";
        std::wstring wide;
        if (!detail::WidePath(path, wide))
            return fail(errno);
        // A file that never gets a name of its own is deleted on close; one
        // that may is marked delete-pending until LinkAs puts it in place.
        const DWORD flags = keepName || !g_vanishing
                                ? FILE_ATTRIBUTE_NORMAL
                                : FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE;
        HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = detail::ErrnoOf(::GetLastError());
            continue;
        }
        m_anonymous = g_vanishing && (!keepName || setDeletePending(handle, true));
        m_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        if (m_fd < 0) {
            error = errno;
            if (!m_anonymous)
                ::DeleteFileW(wide.c_str());
            ::CloseHandle(handle);
            return fail(error);
        }
        m_name = path;
        m_slot = keepName ? 1 : 0;
        return true;
    }
    return fail(error);
}

void TempFile::dropName() {
    // A file the system does not delete by itself loses its name here.
    std::wstring wide;
    if (!m_name.empty() && !m_anonymous && detail::WidePath(m_name, wide))
        ::DeleteFileW(wide.c_str());
    m_name.clear();
}

bool TempFile::LinkAs(const std::string& name) {
    HANDLE handle = IsOpen() ? static_cast<HANDLE>(detail::HandleOf(m_fd)) : nullptr;
    if (handle == nullptr) {
        m_error = std::strerror(EBADF);
        return false;
    }
    if (m_slot != 1 || m_name.empty())
        return fail(EINVAL); // made to vanish: it can never get a name
    std::wstring target;
    if (!detail::WidePath(folderOf(m_name) + "\\" + name, target))
        return fail(errno);
    // The data first, then the name: the old file stays until the new one
    // is complete on the disk.
    if (!::FlushFileBuffers(handle))
        return fail(detail::ErrnoOf(::GetLastError()));
    if (m_anonymous && !setDeletePending(handle, false))
        return fail(detail::ErrnoOf(::GetLastError()));
    if (!renameTo(handle, target)) {
        const int error = detail::ErrnoOf(::GetLastError());
        if (m_anonymous)
            setDeletePending(handle, true); // vanishes again on Close
        return fail(error);
    }
    m_name.clear();
    m_anonymous = false;
    if (!isSameFile(handle, target)) {
        m_errno = EEXIST;
        m_error = "another program replaced the file while it was being put in place";
        Close();
        return false;
    }
    return true;
}

void TempFile::Close() {
    if (m_fd >= 0) {
        ::_close(m_fd); // a file deleted on close or delete-pending goes now
        dropName();
    }
    m_fd = -1;
    m_dirFd = -1;
    m_slot = -1;
    m_anonymous = false;
}

void SetAnonymousTempFiles(bool allowed) {
    g_vanishing = allowed;
}

} // namespace platform

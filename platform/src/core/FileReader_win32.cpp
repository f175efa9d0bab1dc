/*
 * Reads a file or pipe through Win32 handles kept behind a C descriptor. Open puts the kind to the
 * caller's rule, on the opened handle too, and records the size of a regular file. Read turns the
 * descriptor back into its handle and counts the bytes against that size. Both leave the reason
 * for a failure in m_error.
 */
#include "platform/FileReader.h"

#include "FileNames.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <utility>

namespace platform {

namespace {

std::string lastError() {
    return std::strerror(detail::ErrnoOf(::GetLastError()));
}

} // namespace

bool FileReader::Open(const std::string& path, ReadRule rule) {
    Close();
    m_error.clear();
    if (rule == nullptr) {
        m_error = std::strerror(EINVAL);
        return false;
    }
    std::wstring wide;
    if (!detail::WidePath(path, wide)) {
        m_error = std::strerror(errno);
        return false;
    }
    // Checked before opening, as on other systems: only a folder can be
    // told from its name alone.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // A failed query is no error yet: CreateFileW then fails or succeeds by itself and gives the
    // reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (m_error = rule(FileKind::Folder); !m_error.empty())
            return false;
    }
    // Others may go on reading, writing, renaming or deleting the file.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = lastError();
        return false;
    }
    // And again on what was opened.
    const FileKind kind = detail::KindOfHandle(handle);
    LARGE_INTEGER size{};
    if (kind == FileKind::Regular && !::GetFileSizeEx(handle, &size))
        m_error = lastError();
    else
        m_error = rule(kind);
    if (m_error.empty()) {
        // On success the descriptor owns the handle, and closing it closes both.
        m_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
        if (m_fd < 0)
            m_error = std::strerror(errno);
    }
    if (!m_error.empty()) {
        // Close at the top left m_fd at -1, so a negative value here means the handle still
        // belongs to this function.
        if (m_fd < 0)
            ::CloseHandle(handle);
        Close();
        return false;
    }
    m_size = kind == FileKind::Regular ? std::uint64_t(size.QuadPart) : 0;
    m_pipe = kind != FileKind::Regular;
    m_read = 0;
    return true;
}

long long FileReader::Read(void* buffer, std::size_t size) {
    HANDLE handle = m_fd >= 0 ? detail::HandleOf(m_fd) : nullptr;
    if (handle == nullptr) {
        m_error = std::strerror(EBADF);
        return -1;
    }
    // ReadFile takes a 32-bit count: 4 GiB would be cast to 0 and look like the end. Callers must
    // expect short reads.
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, wanted, &got, nullptr)) {
        // A pipe whose writer has gone is at its end.
        if (::GetLastError() != ERROR_BROKEN_PIPE) {
            m_error = lastError();
            return -1;
        }
        got = 0;
    }
    m_read += got;
    // With m_size 100 and 60 bytes read, an end here is an error; a pipe has m_size 0 and simply
    // ends.
    if (got == 0 && size != 0 && m_read < m_size) {
        m_error = "the file was cut short while it was being read";
        return -1;
    }
    return got;
}

} // namespace platform

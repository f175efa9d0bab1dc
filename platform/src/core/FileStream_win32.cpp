#include "platform/FileStream.h"

#include "FileNames.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace platform {

std::FILE* OpenDescriptorStream(int descriptor, const char* mode, std::string* reason) {
    // The copy's handle shares the file and its position with the original.
    const int copy = ::_dup(descriptor);
    std::FILE* stream = nullptr;
    if (copy >= 0) {
        ::_setmode(copy, _O_BINARY);
        stream = ::_fdopen(copy, mode);
    }
    if (stream == nullptr) {
        const int error = errno;
        if (copy >= 0)
            ::_close(copy);
        if (reason != nullptr)
            *reason = std::strerror(error);
        errno = error;
        return nullptr;
    }
    // A read starts at the beginning; a pipe cannot seek and needs not.
    if (mode[0] == 'r' && detail::IsDiskFile(detail::HandleOf(copy)) &&
        ::_lseeki64(copy, 0, SEEK_SET) < 0) {
        const int error = errno;
        std::fclose(stream);
        if (reason != nullptr)
            *reason = std::strerror(error);
        errno = error;
        return nullptr;
    }
    return stream;
}

bool StartWriteback(std::FILE* stream) {
    // Windows has no hint to start writing out; the flush hands the bytes
    // to the system, SyncStream waits for them later.
    return std::fflush(stream) == 0;
}

int StreamDescriptor(std::FILE* stream) {
    return ::_fileno(stream);
}

bool SyncWrittenData(int descriptor) {
    HANDLE handle = detail::HandleOf(descriptor);
    if (handle == nullptr) {
        errno = EBADF;
        return false;
    }
    return detail::SyncHandle(handle);
}

long long ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t size) {
    HANDLE handle = detail::HandleOf(descriptor);
    if (handle == nullptr) {
        errno = EBADF;
        return -1;
    }
    // A read with an offset still moves the position of the handle it uses,
    // which the writer shares: read through a handle of its own.
    HANDLE own = ::ReOpenFile(handle, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (own == INVALID_HANDLE_VALUE) {
        errno = detail::ErrnoOf(::GetLastError());
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(offset >> 32);
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD got = 0;
    const BOOL read = ::ReadFile(own, buffer, wanted, &got, &at);
    const DWORD error = read ? 0 : ::GetLastError();
    ::CloseHandle(own);
    if (!read && error != ERROR_HANDLE_EOF) {
        errno = detail::ErrnoOf(error);
        return -1;
    }
    return read ? got : 0;
}

} // namespace platform

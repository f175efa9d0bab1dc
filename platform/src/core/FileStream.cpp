#include "platform/FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::FILE* OpenDescriptorStream(int descriptor, const char* mode, std::string* reason) {
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = copy >= 0 ? ::fdopen(copy, mode) : nullptr;
    if (stream == nullptr) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        if (reason != nullptr)
            *reason = std::strerror(error);
        errno = error;
        return nullptr;
    }
    // A read starts at the beginning; a pipe cannot seek and needs not.
    if (mode[0] == 'r' && ::lseek(copy, 0, SEEK_SET) < 0 && errno != ESPIPE) {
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
    if (std::fflush(stream) != 0)
        return false;
    // Only a hint: a file system or a device that cannot take it loses
    // nothing, SyncStream still waits for every byte.
    ::sync_file_range(::fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

int StreamDescriptor(std::FILE* stream) {
    return ::fileno(stream);
}

bool SyncWrittenData(int descriptor) {
    if (::fdatasync(descriptor) == 0)
        return true;
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

long long ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::pread(descriptor, buffer, size, off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace platform

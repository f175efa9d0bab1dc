#include "platform/FileReader.h"

#include "FifoPeer.h"
#include "FileNames.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

bool FileReader::Open(const std::string& path, ReadRule rule) {
    Close();
    m_error.clear();
    if (rule == nullptr) {
        m_error = std::strerror(EINVAL);
        return false;
    }
    // Checked before opening: opening some devices already blocks or acts.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (m_error = rule(detail::KindOfMode(info.st_mode)); !m_error.empty())
        return false;
    // Not blocking in open: a FIFO that no program writes to would wait.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // And again on what was opened, should the name have changed meanwhile.
    if (::fstat(m_fd, &info) != 0) {
        m_error = std::strerror(errno);
        Close();
        return false;
    }
    if (m_error = rule(detail::KindOfMode(info.st_mode)); !m_error.empty()) {
        Close();
        return false;
    }
    m_size = S_ISREG(info.st_mode) ? std::uint64_t(info.st_size) : 0;
    m_pipe = !S_ISREG(info.st_mode);
    m_read = 0;
    m_pending = -1;
    if (S_ISFIFO(info.st_mode) && !awaitWriter(path)) {
        Close();
        return false;
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        m_error = std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

bool FileReader::awaitWriter(const std::string& path) {
    // A read that does not wait tells the cases apart: a byte (kept for the
    // first Read), "try again" while a writer is there but has written
    // nothing yet, or the end while no program has the FIFO open for
    // writing. A pipe of process substitution ("/dev/fd/63") has no name in
    // the file system; its end is an empty file, its writer done.
    unsigned char byte = 0;
    ssize_t got;
    const auto deadline = std::chrono::steady_clock::now() + detail::kFifoPeerWait;
    for (;;) {
        do
            got = ::read(m_fd, &byte, 1);
        while (got < 0 && errno == EINTR);
        if (got != 0 || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(detail::kFifoPeerStep);
    }
    if (got == 1) {
        m_pending = byte;
        return true;
    }
    if (got < 0 && errno == EAGAIN)
        return true;
    if (got < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    const bool named = resolved != nullptr;
    std::free(resolved);
    if (named)
        m_error = "is a FIFO that no program writes to";
    return !named;
}

long long FileReader::Read(void* buffer, std::size_t size) {
    if (m_fd < 0) {
        m_error = std::strerror(EBADF);
        return -1;
    }
    if (m_pending >= 0 && size > 0) {
        // The byte that Open read from a FIFO to see whether it has a writer.
        *static_cast<unsigned char*>(buffer) = static_cast<unsigned char>(m_pending);
        m_pending = -1;
        ++m_read;
        return 1;
    }
    ssize_t got;
    do
        got = ::read(m_fd, buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        m_error = std::strerror(errno);
        return -1;
    }
    m_read += std::uint64_t(got);
    if (got == 0 && size != 0 && m_read < m_size) {
        m_error = "the file was cut short while it was being read";
        return -1;
    }
    return got;
}

} // namespace platform

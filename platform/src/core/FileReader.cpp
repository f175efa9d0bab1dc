#include "platform/FileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

FileReader::~FileReader() {
    Close();
}

FileReader::FileReader(FileReader&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_read(other.m_read),
      m_pipe(other.m_pipe), m_error(std::move(other.m_error)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_read = other.m_read;
        m_pipe = other.m_pipe;
        m_error = std::move(other.m_error);
    }
    return *this;
}

namespace {

// Why a file of this kind is not read, or empty for a regular file or a
// pipe (process substitution hands a pipe over as a path).
std::string kindProblem(mode_t mode) {
    if (S_ISREG(mode) || S_ISFIFO(mode))
        return {};
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISCHR(mode))
        return "is a character device, not a file";
    if (S_ISBLK(mode))
        return "is a block device, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    return "is not a regular file";
}

} // namespace

bool FileReader::Open(const std::string& path) {
    Close();
    m_error.clear();
    // Checked before opening: opening some devices already blocks or acts.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (m_error = kindProblem(info.st_mode); !m_error.empty())
        return false;
    m_fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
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
    if (m_error = kindProblem(info.st_mode); !m_error.empty()) {
        Close();
        return false;
    }
    m_size = S_ISREG(info.st_mode) ? std::uint64_t(info.st_size) : 0;
    m_pipe = !S_ISREG(info.st_mode);
    m_read = 0;
    return true;
}

long long FileReader::Read(void* buffer, std::size_t size) {
    if (m_fd < 0) {
        m_error = std::strerror(EBADF);
        return -1;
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

void FileReader::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace platform

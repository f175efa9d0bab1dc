#include "platform/FileReader.h"

#include "FileNames.h"

#include <utility>

// What the reader does alike on every system: it moves and closes. Telling
// the kind, opening and reading are the system's, in FileReader.cpp and
// FileReader_win32.cpp; which kinds are read is the caller's rule.

namespace platform {

FileReader::~FileReader() {
    Close();
}

FileReader::FileReader(FileReader&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_read(other.m_read),
      m_pipe(other.m_pipe), m_pending(other.m_pending), m_error(std::move(other.m_error)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_read = other.m_read;
        m_pipe = other.m_pipe;
        m_pending = other.m_pending;
        m_error = std::move(other.m_error);
    }
    return *this;
}

void FileReader::Close() {
    if (m_fd >= 0)
        detail::CloseDescriptor(m_fd);
    m_fd = -1;
}

} // namespace platform

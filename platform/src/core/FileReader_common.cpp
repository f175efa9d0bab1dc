#include "platform/FileReader.h"

#include "FileNames.h"

#include <cerrno>
#include <cstring>
#include <utility>

// What the reader does alike on every system: it moves and closes, and it
// reads regular files and pipes only, with one reason for every other kind
// (KindProblem). Telling the kind, opening and reading are the system's, in
// FileReader.cpp and FileReader_win32.cpp.

namespace platform {

namespace detail {

std::string KindProblem(FileKind kind) {
    switch (kind) {
    case FileKind::Regular:
    case FileKind::Pipe:
        return {};
    case FileKind::Folder:
        return std::strerror(EISDIR);
    case FileKind::CharacterDevice:
        return "is a character device, not a file";
    case FileKind::BlockDevice:
        return "is a block device, not a file";
    case FileKind::Socket:
        return "is a socket, not a file";
    case FileKind::Other:
        break;
    }
    return "is not a regular file";
}

} // namespace detail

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

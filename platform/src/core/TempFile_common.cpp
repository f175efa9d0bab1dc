#include "platform/TempFile.h"

#include "platform/FilePath.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

// What the temporary folder and files do alike on every system: the folder
// goes with everything in it, a file moves and fails with the system's
// reason. Making, naming and closing them are the system's, in TempFile.cpp
// and TempFile_win32.cpp.

namespace platform {

TempFolder::~TempFolder() {
    std::error_code error;
    if (!m_path.empty())
        std::filesystem::remove_all(NativePath(m_path), error);
}

TempFile::~TempFile() {
    Close();
}

TempFile::TempFile(TempFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_dirFd(std::exchange(other.m_dirFd, -1)),
      m_name(std::move(other.m_name)), m_slot(std::exchange(other.m_slot, -1)),
      m_anonymous(other.m_anonymous), m_error(std::move(other.m_error)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_dirFd = std::exchange(other.m_dirFd, -1);
        m_name = std::move(other.m_name);
        m_slot = std::exchange(other.m_slot, -1);
        m_anonymous = other.m_anonymous;
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool TempFile::fail(int error) {
    m_errno = error;
    m_error = std::strerror(error);
    Close();
    return false;
}

} // namespace platform

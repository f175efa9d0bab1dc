/*
 * Keeps the ownership rules that hold on every system: a Folder owns one descriptor and hands it
 * over on a move, while a FolderFile owns its descriptor and also the unfinished file behind it.
 * FolderFile::Open has the folder make the file and keeps a pointer to that folder, through which
 * an abandoned file is removed later.
 */
#include "platform/Folder.h"

#include "FileNames.h"

#include <cstring>
#include <utility>

// What a held folder and a file made in it do alike on every system; the
// calls on the system are in Folder.cpp and Folder_win32.cpp.

namespace platform {

Folder::~Folder() {
    Close();
}

Folder::Folder(Folder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void Folder::Close() {
    if (m_fd >= 0)
        detail::CloseDescriptor(m_fd);
    m_fd = -1;
}

bool Folder::failErrno(int error) const {
    m_error = std::strerror(error);
    return false;
}

bool Folder::fail(std::string reason) const {
    m_error = std::move(reason);
    return false;
}

FolderFile::~FolderFile() {
    discard();
}

void FolderFile::discard() {
    if (m_fd < 0)
        return;
    detail::CloseDescriptor(m_fd);
    m_fd = -1;
    m_folder->RemoveFileAt(m_name);
}

bool FolderFile::Open(const Folder& folder, const std::string& name, bool replace) {
    // Has to run before m_folder and m_name change, since it removes the earlier unfinished file
    // through them.
    discard();
    // Only a pointer is kept, so the folder must stay open and in place until the file is closed
    // or dropped.
    m_folder = &folder;
    m_name = name;
    m_errno = 0;
    m_fd = folder.OpenFileAt(name, replace);
    if (m_fd < 0)
        m_error = Path() + ": " + folder.Error();
    return m_fd >= 0;
}

std::string FolderFile::Path() const {
    return m_folder != nullptr ? m_folder->PathOf(m_name) : m_name;
}

} // namespace platform

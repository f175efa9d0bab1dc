#include "platform/OutputFile.h"

#include "FileNames.h"

#include <cerrno>
#include <cstring>

// What the output file does alike on every system: its failures, and the
// commit once the content is written. Opening it (telling what stands at the
// path, links, writing in place) and what a replacement carries over are
// the system's, in OutputFile.cpp and OutputFile_win32.cpp; what is done
// with each kind is the caller's rule.

namespace platform {

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::fail(std::string path, std::string reason) {
    Discard();
    m_errorPath = std::move(path);
    m_error = std::move(reason);
    return false;
}

bool OutputFile::failErrno(std::string path, int error) {
    return fail(std::move(path), std::strerror(error));
}

// What was opened in place is of a kind the rule does not write in place:
// another program put it under the name between the look and the open.
bool OutputFile::replacedWhileOpened(FileKind kind, const std::string& path) {
    return fail(path, kind == FileKind::Regular
                          ? "the file was replaced by a regular file while it was opened"
                          : "the file was replaced by another kind of file while it was opened");
}

// What stands at a replacement's path at Commit is of a kind the rule does
// not replace.
bool OutputFile::replacedWhileWritten(FileKind kind) {
    return fail(m_path, kind == FileKind::Regular
                            ? "another program put a regular file there while the output was "
                              "written"
                            : "another program put something other than a regular file there "
                              "while the output was written");
}

int OutputFile::Descriptor() const {
    return m_kind == Kind::Replace ? m_temp.Descriptor() : m_fd;
}

bool OutputFile::Commit() {
    switch (m_kind) {
    case Kind::None:
        return failErrno(m_path, EBADF);
    case Kind::Replace: {
        if (!carryOverIdentity())
            return false;
        if (!m_temp.LinkAs(m_name)) {
            const std::string reason = m_temp.Error();
            const bool folder = detail::IsFolderError(m_temp.ErrorNumber());
            return fail(folder ? detail::FolderLabel(m_folder) : m_path, reason);
        }
        m_temp.Close();
        m_kind = Kind::None;
        return true;
    }
    case Kind::InPlace:
    case Kind::StandardOutput: {
        const int fd = m_fd;
        m_fd = -1;
        m_kind = Kind::None;
        const bool synced = detail::SyncDescriptor(fd);
        const int error = errno;
        if (!detail::CloseDescriptor(fd) && synced)
            return failErrno(m_path, errno);
        if (!synced)
            return failErrno(m_path, error);
        return true;
    }
    }
    return false;
}

void OutputFile::Discard() {
    m_temp.Close();
    if (m_fd >= 0)
        detail::CloseDescriptor(m_fd);
    m_fd = -1;
    m_kind = Kind::None;
    m_rule = nullptr;
}

} // namespace platform

#pragma once
// Reading a file from its start to its end in blocks, with every failure told.

#include "platform/FileKind.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The caller's rule of which kinds of file it reads: why a file of kind
// `kind` is not read, or an empty text when it is.
using ReadRule = std::string (*)(FileKind kind);

// One file opened for reading. Move-only; the destructor closes the file.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;

    // Opens `path` for reading, or the file a link there leads to. Fails
    // (false, Error() set) when the file does not exist or cannot be read,
    // and when `rule` gives a reason for its kind: asked before the file is
    // opened (opening some devices already blocks or acts) and again on
    // what was opened, should the name have changed meanwhile; the reason
    // is then the error. A FIFO that no program has open for writing fails
    // within half a second ("is a FIFO that no program writes to") instead
    // of waiting for ever; the pipe of process substitution ("<(cat file)")
    // is read as it comes. Anything but a regular file is read as a pipe
    // is: as it comes, of no known size. A null rule fails (EINVAL).
    bool Open(const std::string& path, ReadRule rule);

    // The file's size in bytes when it was opened (0 for a pipe).
    std::uint64_t Size() const { return m_size; }
    // Whether it is a pipe (or another kind the rule let through) rather
    // than a regular file.
    bool IsPipe() const { return m_pipe; }
    // The open file's descriptor (for reads at an offset in a regular
    // file; a pipe is read through Read, which may hold a byte read ahead),
    // or -1; it stays the reader's.
    int Descriptor() const { return m_fd; }

    // Reads up to `size` bytes into `buffer`. Returns the number of bytes
    // read, 0 at the end of the file, or -1 on a read error (Error() set).
    // Reaching the end before Size() bytes were read counts as an error:
    // the file was cut while being read.
    long long Read(void* buffer, std::size_t size);

    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The system's reason for the last failure.
    const std::string& Error() const { return m_error; }

private:
    bool awaitWriter(const std::string& path);

    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_read = 0;
    bool m_pipe = false;
    int m_pending = -1; // a byte read ahead from a FIFO, or -1
    std::string m_error;
};

} // namespace platform

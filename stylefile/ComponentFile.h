#pragma once
// A component file as the compile reads it: open, of a size known before
// the compound file is planned, and read at any offset from any thread
// while the style file is deflated.
//
// A regular file is read where it is, through its own descriptor. A pipe
// has no size until it ends, so it is first copied into an anonymous
// temporary file (at most 4 GiB minus one byte, the most a stream holds).
// Reading fails, with the path and the reason, when the file no longer
// has the size it had when it was opened (it was cut or grew meanwhile) or
// when the system cannot read it.

#include "cfb/Writer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace stylefile {

class ComponentFile : public cfb::StreamSource {
public:
    // `descriptor`, open for reading, holds `size` bytes; `owner` keeps it
    // open (a FileReader, a TempFile) for as long as the component lives.
    ComponentFile(int descriptor, std::uint64_t size, std::string path,
                  std::shared_ptr<void> owner);

    std::uint64_t Size() const { return m_size; }
    const std::string& Path() const { return m_path; }

    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::string& error) override;

private:
    int m_descriptor;
    std::uint64_t m_size;
    std::string m_path;
    std::shared_ptr<void> m_owner;
};

// Opens the component `path` (a regular file, or a pipe, which is copied
// first). Null, with `error` set to the reason, when it cannot be opened or
// read, names a folder or a device, or holds 4 GiB or more.
std::shared_ptr<ComponentFile> OpenComponent(const std::string& path, std::string& error);

// The component that is already open as `descriptor` with `size` bytes (a
// converted picture in a temporary file, say), named `path` in messages;
// `owner` keeps the descriptor open. Null, with `error` set, when `size` is
// 4 GiB or more.
std::shared_ptr<ComponentFile> OpenedComponent(int descriptor, std::uint64_t size,
                                               std::string path, std::shared_ptr<void> owner,
                                               std::string& error);

} // namespace stylefile

#pragma once
// Reading a compound file (Compound File Binary Format) from a file held by
// its descriptor, with libgsf's reader. The file is read where it lies:
// a stream's bytes are read in blocks when asked for, never the whole file.
//
// The file is untrusted input. Opening it reads the header, the allocation
// tables and the directory (the library refuses chains that leave the file
// or loop, and directory trees whose entries are reached twice); the
// element tree it gives is checked once more here for the number of
// elements. Every failure is a result with a reason, never an exception.
//
// Single-threaded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The fixed part of a compound file's header, as stored.
struct CompoundHeader {
    bool signature = false; // D0 CF 11 E0 A1 B1 1A E1
    std::uint16_t minorVersion = 0;
    std::uint16_t majorVersion = 0; // 3: 512-byte sectors; 4: 4096-byte sectors
    std::uint16_t byteOrder = 0;    // 0xFFFE
    std::uint16_t sectorShift = 0;  // 9 for version 3
    std::uint16_t miniSectorShift = 0;
    std::uint32_t miniStreamCutoff = 0; // 4096
};

// One element of the tree: a stream or a storage.
struct StorageElement {
    std::string name; // UTF-8, as the file stores it (any case)
    bool isStorage = false;
    std::uint64_t size = 0;               // a stream's length in bytes
    std::vector<StorageElement> children; // a storage's elements, in the library's order
    std::vector<int> route;               // child indexes from the root, for ReadStream
};

class StorageReader {
public:
    StorageReader();
    ~StorageReader();
    StorageReader(StorageReader&& other) noexcept;
    StorageReader& operator=(StorageReader&& other) noexcept;
    StorageReader(const StorageReader&) = delete;
    StorageReader& operator=(const StorageReader&) = delete;

    // Opens the compound file that fills the file at `descriptor` (read from
    // its start; the descriptor stays the caller's and must stay open while
    // this reader is). `label` names the file in messages. A tree of more
    // than `maxElements` elements is refused. False, with Error() set, when
    // the file is not a compound file the library accepts.
    bool Open(int descriptor, const std::string& label, std::size_t maxElements);

    bool IsOpen() const;
    const CompoundHeader& Header() const { return m_header; }
    // The root storage (its name is the library's, not looked at).
    const StorageElement& Root() const { return m_root; }

    // Reads the stream `element` from its start in blocks of at most
    // `blockSize` bytes into `sink`, which answers false to stop early
    // (then the result is true). False, with Error() set, when the stream
    // cannot be read to its stored length.
    bool ReadStream(const StorageElement& element,
                    const std::function<bool(const void* data, std::size_t size)>& sink,
                    std::size_t blockSize = 64 * 1024);

    const std::string& Error() const { return m_error; }

private:
    struct Library;
    std::unique_ptr<Library> m_library;
    CompoundHeader m_header;
    StorageElement m_root;
    std::string m_error;
};

} // namespace platform

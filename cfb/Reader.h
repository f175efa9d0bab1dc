#pragma once
// Reading a compound file from a source the caller provides (bytes at an
// offset), so that the file is read where it lies: a stream's bytes are read
// in blocks when asked for, never the whole file. No system calls here.
//
// The file is untrusted input. Open reads the header, the allocation
// table's index (DIFAT), the allocation table (FAT), the directory and the
// mini allocation table, and refuses, naming what is wrong:
// - a header that is cut short, has no signature, the wrong byte order mark,
//   sectors other than 512 or 4096 bytes, mini sectors other than 64 bytes,
//   or a mini stream cutoff other than 4096;
// - a chain that leaves the file, runs into a free sector, or loops;
// - a sector that two chains use (the allocation table, its index, the
//   directory, the mini allocation table, the mini stream and every stream
//   each own their sectors; small streams own their mini sectors likewise),
//   named with both owners: no sector is ever read for two elements, so the
//   work and the bytes that all streams give together stay within the size
//   of the file;
// - a directory tree that reaches an entry twice (a cycle) or points outside
//   the directory, a root with siblings, an entry that is neither a stream
//   nor a storage, a name not of 1 to 31 characters, more elements than the
//   caller allows, a stream longer than the file or than its chain.
// Memory stays within a few bytes per sector of the file (the allocation
// table and one bit per sector), whatever the file claims.
//
// Single-threaded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cfb {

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
    std::vector<StorageElement> children; // a storage's elements, in the directory's order
    std::uint32_t entry = 0;              // its directory entry
};

// Reads exactly `size` bytes at `offset` into `buffer`; false when it cannot.
using Source = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;
// Takes the next block of a stream; false stops the reading early.
using Sink = std::function<bool(const void* data, std::size_t size)>;

class Reader {
public:
    Reader();
    ~Reader();
    Reader(Reader&& other) noexcept;
    Reader& operator=(Reader&& other) noexcept;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Opens the compound file of `fileSize` bytes that `source` reads (kept
    // and called again by ReadStream). A tree of more than `maxElements`
    // elements is refused. False, with Error() set, when the file is not a
    // well-formed compound file.
    bool Open(Source source, std::uint64_t fileSize, std::size_t maxElements);

    bool IsOpen() const;
    // Filled as far as the file has a header, even when Open fails.
    const CompoundHeader& Header() const { return m_header; }
    // The root storage (its name is the file's, not looked at).
    const StorageElement& Root() const { return m_root; }

    // Reads the stream `element` of this file from its start in blocks of at
    // most `blockSize` bytes into `sink`, which answers false to stop early
    // (then the result is true). False, with Error() set, when the stream
    // cannot be read to its stored length.
    bool ReadStream(const StorageElement& element, const Sink& sink,
                    std::size_t blockSize = 64 * 1024);

    const std::string& Error() const { return m_error; }

private:
    struct File;
    std::unique_ptr<File> m_file;
    CompoundHeader m_header;
    StorageElement m_root;
    std::string m_error;
};

} // namespace cfb

#pragma once
// Writing a compound file: the layout is planned from the tree of storages
// and streams (names, sizes, class ids, times) before any byte exists, and
// the file is then a function of the offset: CompoundFile::ReadAt gives any
// range of its bytes, reading stream contents from the sources the caller
// attached, so that the whole file is never held or written anywhere.
//
// The layout is the one of the storage library the program was first built
// on (the output of libgsf's MS-OLE writer, version 3, 512-byte sectors):
// - the header sector;
// - the streams of 4096 bytes or more, in creation order from sector 0,
//   each padded with zeros to a whole sector;
// - the mini stream: the smaller streams of more than 0 bytes in creation
//   order, each in whole 64-byte mini sectors, padded to a whole sector;
// - the mini FAT (free entries to the end of its last sector);
// - the directory: one entry per element in creation order, the root
//   first; every entry black, no left siblings, each storage's children
//   chained through their right siblings in the format's order of names
//   (shorter first, then by upper-cased UTF-16 units); zero bytes to the
//   end of the last sector;
// - the FAT (the FAT and DIFAT sectors marked as such, free to the end),
//   and then, when it needs more than 109 sectors, the DIFAT sectors.
// Nothing in it depends on the clock or the system: the times and class ids
// are those the tree gives (zero unless set).
//
// No operating-system calls: the sources read the bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cfb {

// Longest stream a version 3 compound file holds: 4 GiB minus one byte.
inline constexpr std::uint64_t kMaxStreamSize = 0xFFFFFFFFull;

// Where a stream's bytes come from when the file's bytes are produced.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Puts the `size` bytes at `offset` of the stream into `buffer`. False,
    // with `error` set to the reason, when they cannot be read as they were
    // planned (the file failed or changed size). Called from any thread, at
    // the same time from several.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                        std::string& error) = 0;
};

// One storage or stream of the tree.
struct Element {
    std::u16string name;    // the root's is ignored: it is always "Root Entry"
    bool isStorage = false; // the root is a storage
    std::uint64_t size = 0; // a stream's bytes
    // A stream's bytes: `bytes` when there is no source, else the source's
    // first `size` bytes.
    std::string bytes;
    std::shared_ptr<StreamSource> source;
    std::array<std::uint8_t, 16> classId{}; // storages only
    std::uint64_t created = 0;              // FILETIME values; 0 is none
    std::uint64_t modified = 0;
    std::size_t parent = 0;               // its storage's index (the root's own: 0)
    std::vector<std::size_t> children;    // in creation order
};

// The elements in creation order; element 0 is the root.
class Tree {
public:
    Tree();
    // Appends `element` to the storage `parent`; its index.
    std::size_t Add(std::size_t parent, Element element);
    std::size_t Count() const { return m_elements.size(); }
    const Element& operator[](std::size_t index) const { return m_elements[index]; }
    Element& operator[](std::size_t index) { return m_elements[index]; }
    // "TIP/Bitmap": the names from the root down, without the root.
    std::string PathOf(std::size_t index) const;

private:
    std::vector<Element> m_elements;
};

// The key names are ordered by among siblings, and compared by for
// uniqueness: the name's UTF-16 units, upper-cased (the simple mapping of
// the Latin, Greek and Cyrillic letters; other units as they are).
std::u16string NameKey(std::u16string_view name);
// Whether sibling `a` comes before sibling `b`: the shorter name first, then
// the smaller key.
bool NameBefore(std::u16string_view a, std::u16string_view b);

// Why a read of the file failed.
struct ReadError {
    std::size_t element = 0; // the stream whose source failed; 0 for none
    std::string reason;
};

// The planned file.
class CompoundFile {
public:
    explicit CompoundFile(Tree tree);

    std::uint64_t Size() const { return m_size; }
    const Tree& Elements() const { return m_tree; }

    // Puts the file's `size` bytes at `offset` into `buffer`. False when a
    // source failed (`error` tells which and why) or the range goes beyond
    // the end. Safe from several threads at once.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, ReadError& error) const;

    // The stream whose sectors (or mini sectors) hold the file's byte at
    // `offset`, or 0 when none does (the header, the tables).
    std::size_t StreamAt(std::uint64_t offset) const;

private:
    enum class Kind { Table, Stream, Fat, Difat };
    // A stretch of the file and what fills it.
    struct Piece {
        std::uint64_t start = 0; // in the file
        std::uint64_t length = 0;
        Kind kind = Kind::Table;
        std::size_t element = 0;   // Stream: which
        std::uint64_t origin = 0;  // Table: offset in m_tables; Stream: in the stream
        std::uint64_t dataEnd = 0; // Stream: the stream's bytes in this piece; zeros after
    };
    // A run of consecutive sectors chained in the FAT.
    struct Chain {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    void plan();
    void addTable(const std::string& bytes);
    // `sectors` of the FAT or the DIFAT, whose entries are made when read.
    void addTableSectors(Kind kind, std::uint32_t sectors);
    void addStream(std::size_t element, std::uint64_t streamOffset, std::uint64_t length,
                   std::uint64_t dataLength);
    std::string directory() const;
    std::string header() const;
    std::uint32_t fatEntry(std::uint32_t sector) const;
    std::uint32_t difatEntry(std::uint64_t index) const;
    bool readPiece(const Piece& piece, std::uint64_t from, unsigned char* out, std::size_t size,
                   ReadError& error) const;

    Tree m_tree;
    std::vector<std::uint32_t> m_start;    // per element: first sector or mini sector
    std::vector<std::size_t> m_firstChild; // per element: first child in name order, or none
    std::vector<std::size_t> m_nextSibling;
    std::vector<Chain> m_chains;           // the FAT's chains below the FAT itself
    std::uint32_t m_miniStart = 0, m_miniSize = 0;
    std::uint32_t m_miniFatStart = 0, m_miniFatSectors = 0;
    std::uint32_t m_directoryStart = 0;
    std::uint32_t m_fatStart = 0, m_fatSectors = 0, m_difatSectors = 0;
    std::string m_tables; // the header, the mini FAT and the directory
    std::vector<Piece> m_pieces;
    std::uint64_t m_size = 0;
};

} // namespace cfb

#pragma once
// The compound file's on-disk layout (version 3, 512-byte sectors): the
// numbers every part of cfb/ reads and writes by. All integers in the file
// are little-endian.
//
// A compound file is a 512-byte header followed by sectors of 512 bytes;
// sector N starts at byte 512 * (N + 1). The FAT gives each sector's
// successor in its chain; streams under the mini-stream cutoff live in
// 64-byte mini sectors inside the root entry's stream, chained by the mini
// FAT. The directory is a chain of 128-byte entries, a red-black tree of
// siblings per storage.

#include <cstddef>
#include <cstdint>

namespace cfb {

inline constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kSectorSize = 512;      // sector shift 9
inline constexpr std::size_t kMiniSectorSize = 64;   // mini sector shift 6
inline constexpr std::uint16_t kSectorShift = 9;
inline constexpr std::uint16_t kMiniSectorShift = 6;
inline constexpr std::uint16_t kMinorVersion = 0x003E;
inline constexpr std::uint16_t kMajorVersion = 3;
inline constexpr std::uint16_t kByteOrderMark = 0xFFFE;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;  // streams below go to mini sectors
inline constexpr std::size_t kHeaderDifatEntries = 109;   // FAT sector numbers in the header
inline constexpr std::size_t kIdsPerSector = kSectorSize / 4;  // 128 sector numbers a FAT sector
inline constexpr std::size_t kDirEntrySize = 128;
inline constexpr std::size_t kDirEntriesPerSector = kSectorSize / kDirEntrySize;
inline constexpr std::size_t kMaxNameChars = 31;  // UTF-16 units, without the terminating zero

// Header field offsets.
namespace header {
inline constexpr std::size_t kSignature = 0x00;
inline constexpr std::size_t kClassId = 0x08;
inline constexpr std::size_t kMinorVersion = 0x18;
inline constexpr std::size_t kMajorVersion = 0x1A;
inline constexpr std::size_t kByteOrder = 0x1C;
inline constexpr std::size_t kSectorShift = 0x1E;
inline constexpr std::size_t kMiniSectorShift = 0x20;
inline constexpr std::size_t kDirectorySectors = 0x28;  // always 0 in version 3
inline constexpr std::size_t kFatSectors = 0x2C;
inline constexpr std::size_t kFirstDirectorySector = 0x30;
inline constexpr std::size_t kTransactionSignature = 0x34;
inline constexpr std::size_t kMiniStreamCutoff = 0x38;
inline constexpr std::size_t kFirstMiniFatSector = 0x3C;
inline constexpr std::size_t kMiniFatSectors = 0x40;
inline constexpr std::size_t kFirstDifatSector = 0x44;
inline constexpr std::size_t kDifatSectors = 0x48;
inline constexpr std::size_t kDifat = 0x4C;  // 109 entries of 4 bytes
}  // namespace header

// Special sector numbers.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;  // marks a DIFAT sector in the FAT
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;    // marks a FAT sector in the FAT
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;  // no sibling or child entry

// Directory entry field offsets.
namespace entry {
inline constexpr std::size_t kName = 0x00;  // 32 UTF-16LE units, zero-terminated
inline constexpr std::size_t kNameBytes = 0x40;  // including the terminating zero
inline constexpr std::size_t kType = 0x42;
inline constexpr std::size_t kColour = 0x43;
inline constexpr std::size_t kLeft = 0x44;
inline constexpr std::size_t kRight = 0x48;
inline constexpr std::size_t kChild = 0x4C;
inline constexpr std::size_t kClassId = 0x50;
inline constexpr std::size_t kStateBits = 0x60;
inline constexpr std::size_t kCreated = 0x64;
inline constexpr std::size_t kModified = 0x6C;
inline constexpr std::size_t kStartSector = 0x74;
inline constexpr std::size_t kSize = 0x78;  // 8 bytes; version 3 readers use the low 4
}  // namespace entry

enum class EntryType : std::uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };
enum class Colour : std::uint8_t { Red = 0, Black = 1 };

}  // namespace cfb

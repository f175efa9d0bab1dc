#include "dib/Dib.h"
#include "platform/DibHeader.h"

#include <cstdint>
#include <cstring>

namespace dib {

namespace {

using platform::DIB_INFO_HEADER_SIZE;
using platform::DibHeader;

constexpr int FILE_HEADER_SIZE = 14;
constexpr platform::WORD BMP_TYPE = 0x4D42; // "BM"
constexpr int FILE_PIXEL_OFFSET = 10;
constexpr DWORD MAX_COLORS = 256;
// Fields of the info header that the loader stores.
constexpr int INFO_SIZE_IMAGE = 20;
constexpr int INFO_CLR_USED = 32;

platform::WORD readWord(const BYTE* p, int offset) {
    return platform::WORD(p[offset] | (p[offset + 1] << 8));
}

DWORD readDword(const BYTE* p, int offset) {
    return DWORD(p[offset]) | DWORD(p[offset + 1]) << 8 | DWORD(p[offset + 2]) << 16 |
           DWORD(p[offset + 3]) << 24;
}

void writeDword(BYTE* p, int offset, DWORD value) {
    for (int i = 0; i < 4; ++i)
        p[offset + i] = BYTE(value >> (8 * i));
}

// Where everything of an accepted file goes in its block.
struct Layout {
    DWORD headerSize = 0; // as stored in the file
    DWORD colors = 0;     // colour-table entries
    DWORD pixelBytes = 0; // size of image as stored in the block
    std::size_t blockBytes = 0;
};

bool acceptedHeaderSize(DWORD size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool acceptedBitCount(unsigned bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

// Bytes of the rows that the header describes, or 0 when they exceed the
// largest pixel area accepted (all arithmetic in 64 bits, so nothing wraps).
std::uint64_t rowsBytes(unsigned bitCount, LONG width, LONG height) {
    const std::uint64_t stride = (std::uint64_t(bitCount) * std::uint64_t(width) + 31) / 32 * 4;
    if (stride > DIB_MAX_PIXEL_BYTES || std::uint64_t(height) > DIB_MAX_PIXEL_BYTES / stride)
        return 0;
    return stride * std::uint64_t(height);
}

// `header` holds the file's first 40 header bytes with the size field set to
// 40: every accepted header size shares the info header's first 40 bytes.
bool planLayout(DWORD storedHeaderSize, const BYTE* header, Layout& layout) {
    layout.headerSize = storedHeaderSize;
    DibHeader h;
    if (!acceptedHeaderSize(storedHeaderSize) ||
        !platform::ParseDibHeader(header, DIB_INFO_HEADER_SIZE, h) || h.width <= 0 ||
        h.height <= 0 || !acceptedBitCount(h.bitCount) || h.compression != 0)
        return false;

    if (h.colorsUsed > MAX_COLORS)
        return false;
    layout.colors = h.colorCount;

    const std::uint64_t rows = rowsBytes(h.bitCount, h.width, h.height);
    if (rows == 0 || h.sizeImage > DIB_MAX_PIXEL_BYTES)
        return false;
    layout.pixelBytes = h.sizeImage > rows ? h.sizeImage : DWORD(rows);
    layout.blockBytes =
        std::size_t(DIB_INFO_HEADER_SIZE) + 4 * std::size_t(layout.colors) + layout.pixelBytes;
    return true;
}

// Reads up to `bytes` bytes; stopping early at the end of the file is fine,
// only an error that the stream reports fails.
bool readUpTo(std::FILE* file, void* to, std::size_t bytes) {
    if (bytes != 0)
        std::fread(to, 1, bytes, file);
    return std::ferror(file) == 0;
}

// Skips what a longer info header holds beyond its first 40 bytes.
bool skipRestOfHeader(std::FILE* file, DWORD headerSize) {
    BYTE rest[124 - DIB_INFO_HEADER_SIZE];
    return readUpTo(file, rest, headerSize - DIB_INFO_HEADER_SIZE);
}

bool fillBlock(std::FILE* file, BYTE* block, const BYTE* header, const BYTE* fileHeader,
               const Layout& layout) {
    std::memcpy(block, header, DIB_INFO_HEADER_SIZE);
    writeDword(block, INFO_CLR_USED, layout.colors);
    writeDword(block, INFO_SIZE_IMAGE, layout.pixelBytes);
    BYTE* table = block + DIB_INFO_HEADER_SIZE;
    if (!skipRestOfHeader(file, layout.headerSize) || !readUpTo(file, table, 4 * layout.colors))
        return false;
    const DWORD pixelOffset = readDword(fileHeader, FILE_PIXEL_OFFSET);
    if (pixelOffset != 0 && std::fseek(file, long(pixelOffset), SEEK_SET) != 0)
        return false;
    return readUpTo(file, table + 4 * layout.colors, layout.pixelBytes);
}

} // namespace

HGLOBAL DibReadFile(std::FILE* file) {
    if (file == nullptr)
        return nullptr;
    BYTE fileHeader[FILE_HEADER_SIZE];
    BYTE header[DIB_INFO_HEADER_SIZE];
    Layout layout;
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) != sizeof fileHeader ||
        readWord(fileHeader, 0) != BMP_TYPE ||
        std::fread(header, 1, sizeof header, file) != sizeof header)
        return nullptr;
    const DWORD storedHeaderSize = readDword(header, 0);
    writeDword(header, 0, DIB_INFO_HEADER_SIZE);
    if (!planLayout(storedHeaderSize, header, layout))
        return nullptr;

    HGLOBAL hDib = platform::GlobalAlloc(platform::GMEM_MOVEABLE, layout.blockBytes);
    if (hDib == nullptr)
        return nullptr;
    auto* block = static_cast<BYTE*>(platform::GlobalLock(hDib));
    if (block == nullptr || !fillBlock(file, block, header, fileHeader, layout)) {
        platform::GlobalUnlock(hDib);
        platform::GlobalFree(hDib);
        return nullptr;
    }
    platform::GlobalUnlock(hDib);
    return hDib;
}

} // namespace dib

#include "dib/Dib.h"
#include "dib/DibBytes.h"

#include <cstdint>
#include <cstring>

namespace dib {

using namespace detail;

namespace {

constexpr int FILE_HEADER_SIZE = 14;
constexpr platform::WORD BMP_TYPE = 0x4D42; // "BM"
constexpr int FILE_PIXEL_OFFSET = 10;
constexpr DWORD MAX_COLORS = 256;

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

bool planLayout(const BYTE* header, Layout& layout) {
    layout.headerSize = ReadDword(header, 0);
    const LONG width = LONG(ReadDword(header, INFO_WIDTH));
    const LONG height = LONG(ReadDword(header, INFO_HEIGHT));
    const unsigned bitCount = ReadWord(header, INFO_BIT_COUNT);
    if (!acceptedHeaderSize(layout.headerSize) || width <= 0 || height <= 0 ||
        !acceptedBitCount(bitCount) || ReadDword(header, INFO_COMPRESSION) != 0)
        return false;

    const DWORD used = ReadDword(header, INFO_CLR_USED);
    if (used > MAX_COLORS)
        return false;
    layout.colors = used != 0 ? used : (bitCount == 24 ? 0 : DWORD(1) << bitCount);

    const std::uint64_t rows = rowsBytes(bitCount, width, height);
    const DWORD sizeImage = ReadDword(header, INFO_SIZE_IMAGE);
    if (rows == 0 || sizeImage > DIB_MAX_PIXEL_BYTES)
        return false;
    layout.pixelBytes = sizeImage > rows ? sizeImage : DWORD(rows);
    layout.blockBytes =
        std::size_t(INFO_HEADER_SIZE) + 4 * std::size_t(layout.colors) + layout.pixelBytes;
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
    BYTE rest[124 - INFO_HEADER_SIZE];
    return readUpTo(file, rest, headerSize - INFO_HEADER_SIZE);
}

bool fillBlock(std::FILE* file, BYTE* block, const BYTE* header, const BYTE* fileHeader,
               const Layout& layout) {
    std::memcpy(block, header, INFO_HEADER_SIZE);
    WriteDword(block, 0, INFO_HEADER_SIZE);
    WriteDword(block, INFO_CLR_USED, layout.colors);
    WriteDword(block, INFO_SIZE_IMAGE, layout.pixelBytes);
    BYTE* table = block + INFO_HEADER_SIZE;
    if (!skipRestOfHeader(file, layout.headerSize) || !readUpTo(file, table, 4 * layout.colors))
        return false;
    const DWORD pixelOffset = ReadDword(fileHeader, FILE_PIXEL_OFFSET);
    if (pixelOffset != 0 && std::fseek(file, long(pixelOffset), SEEK_SET) != 0)
        return false;
    return readUpTo(file, table + 4 * layout.colors, layout.pixelBytes);
}

} // namespace

HGLOBAL DibReadFile(std::FILE* file) {
    if (file == nullptr)
        return nullptr;
    BYTE fileHeader[FILE_HEADER_SIZE];
    BYTE header[INFO_HEADER_SIZE];
    Layout layout;
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) != sizeof fileHeader ||
        ReadWord(fileHeader, 0) != BMP_TYPE ||
        std::fread(header, 1, sizeof header, file) != sizeof header || !planLayout(header, layout))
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

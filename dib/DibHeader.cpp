/*
 * Turns the raw bytes of a packed DIB's header into a DibHeader, including the derived table size,
 * pixel offset and row stride. ParseDibHeader does the work within a given byte limit; DibHeaderOf
 * calls it without one. Width, height and compression are reported as stored, so callers must
 * judge them.
 */
#include "dib/DibHeader.h"

#include <limits>

namespace dib {

namespace {

std::uint32_t readLe(const platform::BYTE* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

constexpr int kInfoWidth = 4;
constexpr int kInfoHeight = 8;
constexpr int kInfoBitCount = 14;
constexpr int kInfoCompression = 16;
constexpr int kInfoSizeImage = 20;
constexpr int kInfoClrUsed = 32;
constexpr int kCoreWidth = 4;
constexpr int kCoreHeight = 6;
constexpr int kCoreBitCount = 10;
constexpr DWORD kMasksBytes = 12;

DWORD colorsForBitCount(unsigned bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

} // namespace

bool ParseDibHeader(const void* header, std::size_t readable, DibHeader& out) {
    const auto* p = static_cast<const platform::BYTE*>(header);
    if (p == nullptr || readable < 4)
        return false;
    DibHeader h;
    h.headerSize = readLe(p, 4);
    h.info = h.headerSize == DIB_INFO_HEADER_SIZE;
    if (h.info) {
        if (readable < DIB_INFO_HEADER_SIZE)
            return false;
        h.width = LONG(readLe(p + kInfoWidth, 4));
        h.height = LONG(readLe(p + kInfoHeight, 4));
        h.bitCount = readLe(p + kInfoBitCount, 2);
        h.compression = readLe(p + kInfoCompression, 4);
        h.sizeImage = readLe(p + kInfoSizeImage, 4);
        h.colorsUsed = readLe(p + kInfoClrUsed, 4);
        h.colorCount = h.colorsUsed != 0 ? h.colorsUsed : colorsForBitCount(h.bitCount);
        h.entryBytes = 4;
    } else {
        if (readable < DIB_CORE_HEADER_SIZE)
            return false;
        h.width = LONG(readLe(p + kCoreWidth, 2));
        h.height = LONG(readLe(p + kCoreHeight, 2));
        h.bitCount = readLe(p + kCoreBitCount, 2);
        h.colorCount = colorsForBitCount(h.bitCount);
        h.entryBytes = 3;
    }
    // Tested for both header kinds; in a 12-byte core header these bytes already belong to the
    // colour table.
    const bool masks = readable >= kInfoBitCount + 2 && readLe(p + kInfoBitCount, 2) == 16;
    h.colorTableBytes = masks ? kMasksBytes : h.colorCount * h.entryBytes;
    // An 8-bit info header with colours used 0 gives 40 + 256 * 4 = 1064.
    h.bitsOffset = std::uint64_t(h.headerSize) + h.colorTableBytes;
    // Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units,
    // 12 bytes.
    if (h.width > 0 && h.bitCount > 0)
        h.stride = (std::uint64_t(h.bitCount) * std::uint64_t(h.width) + 31) / 32 * 4;
    // Assigned only on success, so a failed parse leaves the caller's `out` as it was.
    out = h;
    return true;
}

DibHeader DibHeaderOf(const void* header) {
    DibHeader h;
    // The largest size switches the length checks off; a null header still fails and yields the
    // zero defaults.
    ParseDibHeader(header, std::numeric_limits<std::size_t>::max(), h);
    return h;
}

} // namespace dib

/*
 * Writes pictures as uncompressed Windows bitmaps, with every number low byte first. PackMonoDib
 * and PackCellDib each build an info header, a colour table if one is needed, and padded rows from
 * the bottom up. BmpFileFromDib puts a file header in front of such a block and reads the colour
 * count back from it to find where the pixels start.
 */
#include "DibEncoder.h"

namespace resgen {

void PutWord(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t(value >> 8));
}

void PutDword(Bytes& out, std::uint32_t value) {
    PutWord(out, std::uint16_t(value & 0xFFFF));
    PutWord(out, std::uint16_t(value >> 16));
}

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which round up to 128,
// so 16 bytes.
std::uint32_t RowStride(int width, int bitCount) {
    return ((std::uint32_t(width) * std::uint32_t(bitCount) + 31) / 32) * 4;
}

void PutInfoHeader(Bytes& out, std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                   std::uint32_t sizeImage, std::uint32_t colours) {
    PutDword(out, kInfoHeaderSize);
    PutDword(out, std::uint32_t(width));
    // A positive height means the bottom row is stored first, which is why both packers count y
    // downwards.
    PutDword(out, std::uint32_t(height));
    PutWord(out, 1); // planes
    PutWord(out, bitCount);
    PutDword(out, 0); // BI_RGB
    PutDword(out, sizeImage);
    PutDword(out, 0); // horizontal resolution: none given
    PutDword(out, 0); // vertical resolution
    PutDword(out, colours);
    PutDword(out, 0); // every colour is important
}

Bytes PackMonoDib(const MonoPicture& picture) {
    const std::uint32_t stride = RowStride(picture.width, 1);
    Bytes out;
    PutInfoHeader(out, picture.width, picture.height, 1, stride * std::uint32_t(picture.height), 2);
    PutDword(out, 0x00000000); // index 0: black
    PutDword(out, 0x00FFFFFF); // index 1: white
    for (int y = picture.height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < picture.width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (picture.at(x, y))
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes PackCellDib(const CellPixels& pixels) {
    const std::uint32_t stride = RowStride(kCellSize, 24);
    Bytes out;
    PutInfoHeader(out, kCellSize, kCellSize, 24, stride * kCellSize, 0);
    for (int y = kCellSize - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < kCellSize; ++x) {
            const std::uint32_t rgb = pixels[std::size_t(y * kCellSize + x)];
            // Bytes go blue, green, red, so 0x112233 is stored as 33 22 11. The 16th byte of the
            // row stays zero as padding.
            row[std::size_t(x * 3)] = std::uint8_t(rgb & 0xFF);
            row[std::size_t(x * 3 + 1)] = std::uint8_t((rgb >> 8) & 0xFF);
            row[std::size_t(x * 3 + 2)] = std::uint8_t((rgb >> 16) & 0xFF);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// `dib` must hold a complete info header, since bytes 32 to 35 are read without a length check.
Bytes BmpFileFromDib(const Bytes& dib) {
    // The colour table follows the info header: biClrUsed entries of 4 bytes.
    const std::uint32_t colours = std::uint32_t(dib[32]) | std::uint32_t(dib[33]) << 8 |
                                  std::uint32_t(dib[34]) << 16 | std::uint32_t(dib[35]) << 24;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    PutDword(out, std::uint32_t(kFileHeaderSize + dib.size()));
    PutWord(out, 0);
    PutWord(out, 0);
    // Offset of the pixels from the start of the file: two colours add 8 bytes, a 24-bit cell adds
    // none.
    PutDword(out, std::uint32_t(kFileHeaderSize + kInfoHeaderSize + colours * 4));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

} // namespace resgen

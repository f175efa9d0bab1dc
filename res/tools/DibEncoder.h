#pragma once
// Packed device-independent bitmaps and BMP files, as the program's bitmap
// resources hold them: a 40-byte BITMAPINFOHEADER, the colour table, then the
// pixel rows bottom-up, each padded to a multiple of 4 bytes.

#include "CellSource.h"
#include "MonoPicture.h"

#include <cstdint>
#include <vector>

namespace resgen {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kFileHeaderSize = 14;

// 1 bit per pixel, biClrUsed 2, colour table black (index 0) and white
// (index 1); a lit pixel is 1.
Bytes PackMonoDib(const MonoPicture& picture);

// 24 bits per pixel (blue, green, red), no colour table.
Bytes PackCellDib(const CellPixels& pixels);

// The complete BMP file of a packed DIB: "BM", file size, two reserved zero
// words and the offset of the pixel rows, then the DIB unchanged.
Bytes BmpFileFromDib(const Bytes& dib);

// Little-endian appenders shared by the encoders.
void PutWord(Bytes& out, std::uint16_t value);
void PutDword(Bytes& out, std::uint32_t value);

// A BITMAPINFOHEADER with no compression and no resolution.
void PutInfoHeader(Bytes& out, std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                   std::uint32_t sizeImage, std::uint32_t colours);

// Bytes of one pixel row padded to 4 bytes.
std::uint32_t RowStride(int width, int bitCount);

} // namespace resgen

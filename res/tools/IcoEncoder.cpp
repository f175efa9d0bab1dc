/*
 * Turns parsed icon art into the bytes of an .ico file held in memory. Each image is encoded
 * completely before the directory is written, because a directory entry needs the byte length of
 * its image and the offset at which it starts. The encoded images are then appended in the same
 * order as their entries, which is what makes those offsets true.
 */
#include "IcoEncoder.h"

namespace resgen {

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;

Bytes EncodeImage(const IconArt& art, const IconImage& image) {
    const int size = image.size;
    const std::uint32_t colourStride = RowStride(size, 4);
    const std::uint32_t maskStride = RowStride(size, 1);
    Bytes out;
    // A 16-pixel image has colour rows of 8 bytes and mask rows of 4, so the image size given here
    // is (8 + 4) * 16 = 192.
    PutInfoHeader(out, size, size * 2, 4, (colourStride + maskStride) * std::uint32_t(size),
                  kIconColours);
    for (std::uint32_t rgb : art.palette)
        PutDword(out, rgb & 0xFFFFFF); // blue, green, red, 0
    auto pixel = [&](int x, int y) { return image.pixels[std::size_t(y * size + x)]; };
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(colourStride, 0);
        for (int x = 0; x < size; ++x) {
            // The marker 0xFF would spill over both nibbles, so a transparent pixel is stored as
            // colour 0 and marked in the mask rows below.
            const std::uint8_t index = pixel(x, y) == kIconTransparent ? 0 : pixel(x, y);
            // Two pixels share a byte, the left one in the high nibble: indexes 3 and 10 give
            // 0x3A.
            row[std::size_t(x / 2)] |= std::uint8_t(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (pixel(x, y) == kIconTransparent)
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

Bytes EncodeIco(const IconArt& art) {
    std::vector<Bytes> images;
    for (const IconImage& image : art.images)
        images.push_back(EncodeImage(art, image));

    Bytes out;
    PutWord(out, 0); // reserved
    PutWord(out, 1); // an icon, not a cursor
    PutWord(out, std::uint16_t(images.size()));
    // With two images the first one starts at 6 + 2 * 16 = 38.
    std::uint32_t offset = std::uint32_t(kDirectorySize + kEntrySize * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = art.images[i].size;
        // The field is one byte, so 256 is written as 0.
        out.push_back(std::uint8_t(size >= 256 ? 0 : size)); // width
        out.push_back(std::uint8_t(size >= 256 ? 0 : size)); // height
        out.push_back(kIconColours);
        out.push_back(0); // reserved
        PutWord(out, 1);  // planes
        PutWord(out, 4);  // bits per pixel
        PutDword(out, std::uint32_t(images[i].size()));
        PutDword(out, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

} // namespace resgen

#pragma once
// Pictures that skin authors draw, read into plain pixels for the
// conversions (Convert.h): PNG through libpng, GIF through giflib (every
// frame of an animated GIF, composed as a viewer shows it, with its delay),
// JPEG through libjpeg, and every BMP the frame-picture loader reads
// (dib::DibReadBytes). The kind is told by the file's first bytes, never by
// its name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace images {

enum class PictureFormat { Unknown, Bmp, Png, Gif, Jpeg };

// "BMP", "PNG", "GIF", "JPEG"; "unknown" for Unknown.
const char* PictureFormatName(PictureFormat format);

// The kind of picture `size` bytes at `data` begin as (a few bytes are
// enough: PNG's signature, "GIF87a"/"GIF89a", JPEG's FF D8 FF, "BM").
PictureFormat SniffPicture(const std::uint8_t* data, std::size_t size);

// The kind of the file at `path` by its first bytes; Unknown when it is
// none of them or cannot be read.
PictureFormat SniffPictureFile(const std::string& path);

// One picture: rows from the top, 4 bytes a pixel (red, green, blue, alpha;
// alpha 255 is opaque).
struct RgbaFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // How long an animation shows the frame, in milliseconds; 0 for a still
    // picture.
    std::uint32_t delayMs = 0;

    std::uint8_t* At(int x, int y) { return rgba.data() + 4 * (std::size_t(y) * width + x); }
    const std::uint8_t* At(int x, int y) const {
        return rgba.data() + 4 * (std::size_t(y) * width + x);
    }
};

struct DecodedPicture {
    PictureFormat format = PictureFormat::Unknown;
    std::vector<RgbaFrame> frames; // one, or an animated GIF's frames in order
};

// Largest picture read: a side of at most 16384 pixels, and all frames
// together at most 64 Mi pixels (256 MiB of pixels in memory).
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxDecodedPixels = 64ull << 20;
// Largest file read.
inline constexpr std::uint64_t kMaxPictureFileBytes = 256ull << 20;

// Decodes `size` bytes at `data`. False, with `error` saying why in a short
// phrase ("not a PNG, GIF, JPEG or BMP file", libpng's reason, ...), when
// they are no picture of these kinds or cannot be decoded.
bool DecodePicture(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
                   std::string& error);

// DecodePicture of the file at `path`; `error` then also tells a file that
// cannot be read.
bool ReadPictureFile(const std::string& path, DecodedPicture& out, std::string& error);

} // namespace images

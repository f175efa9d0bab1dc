#pragma once
// Parses the source of the application icon: a 16-colour palette and square
// images drawn with it.
//
//   palette
//   <16 lines "<index 0-f> RRGGBB", each index once>
//   image <size>
//   <size rows of size characters: a palette index 0-f, or '.' transparent>
//
// Any fault throws SourceError naming the line.

#include "SourceText.h"

#include <array>
#include <cstdint>
#include <vector>

namespace resgen {

inline constexpr int kIconColours = 16;
inline constexpr std::uint8_t kIconTransparent = 0xFF;

struct IconImage {
    int size = 0;                     // width and height in pixels
    std::vector<std::uint8_t> pixels; // row-major from the top: index, or kIconTransparent
};

struct IconArt {
    std::array<std::uint32_t, kIconColours> palette{}; // 0xRRGGBB
    std::vector<IconImage> images;                     // in source order
};

class IconSource {
public:
    static IconArt Parse(const SourceText& source);
};

} // namespace resgen

#pragma once
// A one-bit picture: frames of 16 by 16 pixels side by side.

#include <cstdint>
#include <vector>

namespace resgen {

inline constexpr int kFrameSize = 16; // every effect picture is 16 pixels high

struct MonoPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> lit; // row-major from the top, 1 = lit, width * height values

    bool at(int x, int y) const {
        return lit[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0;
    }
};

} // namespace resgen

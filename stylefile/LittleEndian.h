#pragma once
// Appending the little-endian numbers of the BMP and RIFF files the
// conversions write.

#include <cstdint>
#include <vector>

namespace stylefile {

inline void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void AppendDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
    AppendWord(out, value & 0xFFFF);
    AppendWord(out, value >> 16);
}

} // namespace stylefile

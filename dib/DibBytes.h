#pragma once
// Little-endian fields of BMP headers, read and written byte by byte so that
// no header needs to be aligned.

#include "platform/Types.h"

namespace dib::detail {

inline platform::WORD ReadWord(const void* base, int offset) {
    const auto* p = static_cast<const platform::BYTE*>(base) + offset;
    return platform::WORD(p[0] | (p[1] << 8));
}

inline platform::DWORD ReadDword(const void* base, int offset) {
    const auto* p = static_cast<const platform::BYTE*>(base) + offset;
    return platform::DWORD(p[0]) | (platform::DWORD(p[1]) << 8) | (platform::DWORD(p[2]) << 16) |
           (platform::DWORD(p[3]) << 24);
}

inline void WriteDword(void* base, int offset, platform::DWORD value) {
    auto* p = static_cast<platform::BYTE*>(base) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = platform::BYTE(value >> (8 * i));
}

// Field offsets of the 40-byte info header and the 12-byte core header.
inline constexpr int INFO_HEADER_SIZE = 40;
inline constexpr int CORE_HEADER_SIZE = 12;
inline constexpr int INFO_WIDTH = 4;
inline constexpr int INFO_HEIGHT = 8;
inline constexpr int INFO_BIT_COUNT = 14;
inline constexpr int INFO_COMPRESSION = 16;
inline constexpr int INFO_SIZE_IMAGE = 20;
inline constexpr int INFO_CLR_USED = 32;
inline constexpr int CORE_HEIGHT = 6;
inline constexpr int CORE_BIT_COUNT = 10;

} // namespace dib::detail

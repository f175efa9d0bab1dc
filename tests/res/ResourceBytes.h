#pragma once
// Reads a resource the way the program does and decodes the little-endian
// fields of bitmap headers.

#include "platform/Resources.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace restest {

// The resource's bytes, through FindResource, LoadResource and LockResource;
// empty when it is missing.
inline std::vector<std::uint8_t> ResourceBytes(std::string_view type, unsigned id) {
    platform::HRSRC found = platform::FindResource(type, id);
    const auto* bytes =
        static_cast<const std::uint8_t*>(platform::LockResource(platform::LoadResource(found)));
    if (bytes == nullptr)
        return {};
    return {bytes, bytes + platform::SizeofResource(found)};
}

inline std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 |
           std::uint32_t(b.at(at + 2)) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}

inline std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b.at(at) | b.at(at + 1) << 8);
}

// The fields of a BITMAPINFOHEADER at `at`.
struct InfoHeader {
    std::uint32_t size, width, height;
    std::uint16_t planes, bitCount;
    std::uint32_t compression, sizeImage, clrUsed;
};

inline InfoHeader ReadInfoHeader(const std::vector<std::uint8_t>& b, std::size_t at = 0) {
    return {Dword(b, at),     Dword(b, at + 4),  Dword(b, at + 8),  Word(b, at + 12),
            Word(b, at + 14), Dword(b, at + 16), Dword(b, at + 20), Dword(b, at + 32)};
}

} // namespace restest

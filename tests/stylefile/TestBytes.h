#pragma once
// Input bytes for the compressor tests, the same for every run.

#include <cstddef>
#include <cstdint>
#include <string>

namespace stylefile_test {

// Bytes that deflate cannot shrink: a linear congruential sequence's top bytes.
inline std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

} // namespace stylefile_test

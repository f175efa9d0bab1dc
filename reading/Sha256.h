#pragma once
// SHA-256 of a byte sequence fed in pieces, for the fingerprints that diff
// and dump print beside each stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reading {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest as 64 lower-case hexadecimal digits. Call once.
    std::string HexDigest();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0; // bytes fed so far
};

// The digest of `bytes` in one call.
std::string Sha256Hex(std::string_view bytes);

} // namespace reading

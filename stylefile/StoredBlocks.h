#pragma once
// Input that deflate cannot shrink (pictures and clips that are already
// compressed, noise) is stored as it stands instead of being searched for
// matches: zlib spends as long on a block of such bytes as on text, only
// to choose a stored block in the end. The choice depends on the block's
// bytes alone, so the output stays the same at every thread count and on
// every system (integer arithmetic only).

#include <cstddef>

namespace stylefile {

// Blocks shorter than this are always deflated: too few bytes to judge.
inline constexpr std::size_t kLeastStoredBlock = 64 * 1024;

// Whether the `size` bytes that follow the first `dictionarySize` bytes of
// `input` (the input just before them) look incompressible: their byte counts so even that coding
// each byte by its frequency would save under about 1 % (a bound on the entropy from the sum of the
// squared counts), and hardly any four bytes recur within deflate's reach (under one byte in 1024
// is covered by a repeat).
bool LooksIncompressible(const unsigned char* input, std::size_t dictionarySize, std::size_t size);

// The output of StoreBlocks for `size` bytes.
inline constexpr std::size_t StoredSize(std::size_t size) {
    return size + 5 * (size == 0 ? 1 : (size + 0xFFFE) / 0xFFFF);
}

// Writes `size` bytes at `data` to `out` as deflate's stored blocks of at
// most 65535 bytes each, the last one final when `last`; `out` holds
// StoredSize(size) bytes, and that many are written. It starts and ends on
// a byte boundary, as every block of the parallel deflate does.
void StoreBlocks(const unsigned char* data, std::size_t size, bool last, unsigned char* out);

} // namespace stylefile

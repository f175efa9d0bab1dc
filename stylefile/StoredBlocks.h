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
// `input` (the input just before them) look incompressible: their byte
// counts so even that coding each byte by its frequency would save under
// about 1 % (a bound on the entropy from the sum of the squared counts),
// and repeats within deflate's reach cover under about one byte in 1024.
bool LooksIncompressible(const unsigned char* input, std::size_t dictionarySize, std::size_t size);

// The most bytes one stored block holds.
inline constexpr std::size_t kStoredBlockLimit = 0xFFFF;

// The five bytes that begin a stored block of `size` bytes (at most
// kStoredBlockLimit), the last of the stream when `final`: they start on a
// byte boundary, as every block of the parallel deflate does, and the
// block's bytes follow them as they stand.
void StoredBlockHeader(std::size_t size, bool final, unsigned char header[5]);

} // namespace stylefile

#include "stylefile/StoredBlocks.h"

#include <cstdint>

namespace stylefile {

namespace {

// deflate's window and the distance it keeps from its end (MIN_LOOKAHEAD):
// a repeat further back than this cannot be used.
constexpr std::size_t kReach = 32768 - 262;
// The table that finds repeats: 2^14 slots, each the low 16 bits of a
// position whose four bytes hashed there and 16 more bits of their hash, so
// that the bytes are compared only when those agree. Only every kStride-th
// position goes in, and every position looks: a repeat of kStride + 3 bytes
// or more holds four bytes that went in, at the same distance as the rest.
// The table stays small for the stack and the first level of the cache.
constexpr unsigned kHashBits = 14;
constexpr std::size_t kStride = 8;
// The first bytes tell most blocks at once: text or pictures with a
// skewed histogram are passed on to deflate after these.
constexpr std::size_t kSample = 8 * 1024;

// Four bytes as a little-endian number, the same on every machine.
std::uint32_t load32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint32_t hashOf(std::uint32_t fourBytes) {
    return fourBytes * 2654435761u;
}

// The sum of the squared byte counts of `size` bytes.
std::uint64_t sumOfSquaredCounts(const unsigned char* data, std::size_t size) {
    // Four tables, so that runs of one byte value do not wait on one counter.
    std::uint32_t counts[4][256] = {};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++counts[0][data[i]];
    std::uint64_t sum = 0;
    for (unsigned v = 0; v < 256; ++v) {
        const std::uint64_t c =
            std::uint64_t(counts[0][v]) + counts[1][v] + counts[2][v] + counts[3][v];
        sum += c * c;
    }
    return sum;
}

// Whether the byte counts of `size` bytes are within `slack` (a fraction
// 1/slack) of even: 256 * sum(c^2) <= (1 + 1/slack) * size^2. The share
// sum(p^2) bounds the entropy from below (-log2 sum(p^2) <= entropy), so
// with slack 32 the entropy is at least 7.955 bits a byte; random bytes
// give 1 + 256/size, 1.002 for a block of 128 KiB.
bool evenCounts(const unsigned char* data, std::size_t size, std::uint64_t slack) {
    const std::uint64_t n = size;
    return 256 * slack * sumOfSquaredCounts(data, size) <= (slack + 1) * n * n;
}

// Whether repeats within deflate's reach cover fewer than about one byte in
// `rarity` of the data. A repeat of kStride + 3 bytes or more is found
// whatever its place, at about one position in kStride (those whose
// earlier copy went in; fewer when other bytes took its slot since).
bool fewRepeats(const unsigned char* start, std::size_t dictionarySize, std::size_t size,
                std::size_t rarity) {
    const std::size_t end = dictionarySize + size;
    if (end < 4)
        return true;
    std::uint32_t slots[std::size_t(1) << kHashBits] = {};
    const auto slotOf = [](std::uint32_t hash) { return hash >> (32 - kHashBits); };
    const auto enter = [&](std::size_t at) {
        const std::uint32_t hash = hashOf(load32(start + at));
        slots[slotOf(hash)] = hash << 16 | std::uint32_t(at & 0xFFFF);
    };
    for (std::size_t at = 0; at < dictionarySize && at + 4 <= end; at += kStride)
        enter(at);
    const std::size_t allowed = size / (rarity * kStride);
    std::size_t repeats = 0;
    // The first position that goes in from the data on.
    std::size_t next = (dictionarySize + kStride - 1) / kStride * kStride;
    for (std::size_t at = dictionarySize; at + 4 <= end; ++at) {
        const std::uint32_t four = load32(start + at);
        const std::uint32_t hash = hashOf(four);
        const std::uint32_t was = slots[slotOf(hash)];
        // The earlier position from its low 16 bits: within 64 KiB back.
        const std::size_t back = std::uint16_t(std::uint16_t(at) - std::uint16_t(was));
        if ((was ^ hash << 16) >> 16 == 0 && back != 0 && back <= kReach && back <= at &&
            load32(start + at - back) == four && ++repeats > allowed)
            return false;
        if (at == next) {
            slots[slotOf(hash)] = hash << 16 | std::uint32_t(at & 0xFFFF);
            next += kStride;
        }
    }
    return true;
}

} // namespace

bool LooksIncompressible(const unsigned char* input, std::size_t dictionarySize, std::size_t size) {
    if (size < kLeastStoredBlock)
        return false;
    const unsigned char* const data = input + dictionarySize;
    return evenCounts(data, kSample, 4) && evenCounts(data, size, 32) &&
           fewRepeats(input, dictionarySize, size, 1024);
}

void StoredBlockHeader(std::size_t size, bool final, unsigned char header[5]) {
    header[0] = final ? 1 : 0; // BFINAL, BTYPE 00 (stored), then up to the byte
    header[1] = static_cast<unsigned char>(size);
    header[2] = static_cast<unsigned char>(size >> 8);
    header[3] = static_cast<unsigned char>(~size);
    header[4] = static_cast<unsigned char>(~size >> 8);
}

} // namespace stylefile

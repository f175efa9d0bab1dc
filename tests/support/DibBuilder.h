#pragma once
// Small pictures built in the tests: packed DIBs in memory blocks and BMP
// files around them, with pixels given by a function.

#include "platform/GlobalMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace dibtest {

using Bytes = std::vector<std::uint8_t>;

inline void PutWord(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = std::uint8_t(v);
    b.at(at + 1) = std::uint8_t(v >> 8);
}

inline void PutDword(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = std::uint8_t(v >> (8 * i));
}

inline std::uint32_t GetDword(const void* p, std::size_t at) {
    const auto* b = static_cast<const std::uint8_t*>(p) + at;
    return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24;
}

// A picture: `pixel(x, y)` with y counted from the top gives a colour index
// (1, 4, 8 bits) or 0xRRGGBB (24 bits). The palette holds 0xRRGGBB entries.
struct Picture {
    int width = 16;
    int height = 16;
    int bitCount = 1;
    std::vector<std::uint32_t> palette{0x000000, 0xFFFFFF};
    std::function<std::uint32_t(int x, int y)> pixel = [](int, int) { return 0u; };
};

inline std::size_t Stride(int width, int bitCount) {
    return (std::size_t(bitCount) * std::size_t(width) + 31) / 32 * 4;
}

// How BmpFileOf writes a picture: any BMP variant a skin author's tools
// make. Pixels of 16 and 32 bits are 0xAARRGGBB values from `pixel`, put
// into `masks` (red, green, blue, alpha) by their top bits.
struct BmpOptions {
    std::uint32_t headerSize = 40; // 12 (core), 16 or 64 (OS/2), 40, 52, 56, 108, 124
    std::uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
    bool topDown = false;          // negative height, rows from the top
    std::vector<std::uint32_t> masks = {0x7C00, 0x03E0, 0x001F, 0};
    int paletteEntries = -1;  // entries written; -1: the picture's palette
    int colorsUsedField = -1; // the header field; -1: the entries written
    Bytes pixels;             // replaces the encoded rows (run-length data)
};

// The value of channel `c8` (8 bits) under `mask`: its top bits.
inline std::uint32_t IntoMask(std::uint32_t c8, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    int bits = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0)
        ++bits;
    const std::uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (v << shift) & mask;
}

// The rows of `p` as stored in a file (bottom-up unless `topDown`).
inline Bytes EncodeRows(const Picture& p, const BmpOptions& o) {
    const std::size_t stride = Stride(p.width, p.bitCount);
    Bytes rows(stride * std::size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
        const int stored = o.topDown ? y : p.height - 1 - y;
        std::uint8_t* row = rows.data() + std::size_t(stored) * stride;
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t v = p.pixel(x, y);
            switch (p.bitCount) {
            case 1:
                row[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= std::uint8_t((v & 0xF) << (x % 2 == 0 ? 4 : 0));
                break;
            case 8:
                row[x] = std::uint8_t(v);
                break;
            case 16:
            case 32: {
                std::uint32_t packed = 0;
                const int shifts[4] = {16, 8, 0, 24};
                for (int c = 0; c < 4; ++c)
                    packed |= IntoMask((v >> shifts[c]) & 0xFF, o.masks.at(std::size_t(c)));
                for (int i = 0; i < p.bitCount / 8; ++i)
                    row[std::size_t(x) * std::size_t(p.bitCount / 8) + std::size_t(i)] =
                        std::uint8_t(packed >> (8 * i));
                break;
            }
            default:
                row[3 * x] = std::uint8_t(v);
                row[3 * x + 1] = std::uint8_t(v >> 8);
                row[3 * x + 2] = std::uint8_t(v >> 16);
            }
        }
    }
    return rows;
}

// 40-byte info header (colours used = palette size, size of image = rows),
// colour table, rows bottom-up.
inline Bytes PackDib(const Picture& p) {
    const Bytes rows = EncodeRows(p, BmpOptions{});
    Bytes b(40 + 4 * p.palette.size(), 0);
    PutDword(b, 0, 40);
    PutDword(b, 4, std::uint32_t(p.width));
    PutDword(b, 8, std::uint32_t(p.height));
    PutWord(b, 12, 1);
    PutWord(b, 14, std::uint32_t(p.bitCount));
    PutDword(b, 20, std::uint32_t(rows.size()));
    PutDword(b, 32, std::uint32_t(p.palette.size()));
    for (std::size_t i = 0; i < p.palette.size(); ++i) {
        b[40 + 4 * i] = std::uint8_t(p.palette[i]);
        b[41 + 4 * i] = std::uint8_t(p.palette[i] >> 8);
        b[42 + 4 * i] = std::uint8_t(p.palette[i] >> 16);
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// A BMP file: the 14-byte file header (pixel offset just after the colour
// table) before the packed DIB.
inline Bytes BmpFile(const Bytes& packed) {
    const std::uint32_t table = 4 * GetDword(packed.data(), 32);
    Bytes b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutDword(b, 2, std::uint32_t(14 + packed.size()));
    PutDword(b, 10, 14 + 40 + table);
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

// A whole BMP file of `p` written as `o` says.
inline Bytes BmpFileOf(const Picture& p, const BmpOptions& o) {
    const bool core = o.headerSize == 12;
    const std::size_t entries =
        o.paletteEntries >= 0 ? std::size_t(o.paletteEntries) : p.palette.size();
    const std::size_t entryBytes = core ? 3 : 4;
    const Bytes rows = o.pixels.empty() ? EncodeRows(p, o) : o.pixels;
    const bool masked = o.compression == 3 || o.compression == 6;
    const std::size_t masksAfter =
        masked && o.headerSize == 40 ? (o.compression == 6 ? 16 : 12) : 0;
    Bytes h(o.headerSize, 0);
    PutDword(h, 0, o.headerSize);
    if (core) {
        PutWord(h, 4, std::uint32_t(p.width));
        PutWord(h, 6, std::uint32_t(p.height));
        PutWord(h, 8, 1);
        PutWord(h, 10, std::uint32_t(p.bitCount));
    } else {
        PutDword(h, 4, std::uint32_t(p.width));
        PutDword(h, 8, std::uint32_t(o.topDown ? -p.height : p.height));
        PutWord(h, 12, 1);
        PutWord(h, 14, std::uint32_t(p.bitCount));
        if (o.headerSize >= 40) {
            PutDword(h, 16, o.compression);
            PutDword(h, 20, std::uint32_t(rows.size()));
            PutDword(h, 32,
                     o.colorsUsedField >= 0 ? std::uint32_t(o.colorsUsedField)
                                            : std::uint32_t(entries));
        }
        if (o.headerSize >= 52 && o.headerSize != 64 && masked)
            for (std::size_t c = 0; c < (o.headerSize >= 56 ? 4u : 3u); ++c)
                PutDword(h, 40 + 4 * c, o.masks.at(c));
        if (o.headerSize >= 108)
            PutDword(h, 56, 0x73524742); // "sRGB"
    }
    Bytes extra(masksAfter, 0);
    for (std::size_t c = 0; c < masksAfter / 4; ++c)
        PutDword(extra, 4 * c, o.masks.at(c));
    Bytes table(entries * entryBytes, 0);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t rgb = i < p.palette.size() ? p.palette[i] : 0;
        table[entryBytes * i] = std::uint8_t(rgb);
        table[entryBytes * i + 1] = std::uint8_t(rgb >> 8);
        table[entryBytes * i + 2] = std::uint8_t(rgb >> 16);
    }
    const std::size_t offset = 14 + h.size() + extra.size() + table.size();
    Bytes b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutDword(b, 2, std::uint32_t(offset + rows.size()));
    PutDword(b, 10, std::uint32_t(offset));
    const Bytes* const parts[] = {&h, &extra, &table, &rows};
    for (const Bytes* part : parts)
        b.insert(b.end(), part->begin(), part->end());
    return b;
}

// A new memory block holding `bytes`; the caller frees it.
inline platform::HGLOBAL Block(const Bytes& bytes) {
    platform::HGLOBAL h = platform::GlobalAlloc(platform::GMEM_MOVEABLE, bytes.size());
    std::memcpy(platform::GlobalLock(h), bytes.data(), bytes.size());
    platform::GlobalUnlock(h);
    return h;
}

// A real temporary file holding `bytes`, positioned at its start.
inline std::FILE* TempFile(const Bytes& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// The three cell pictures' pixels, rows from the top, as 0xRRGGBB.
inline const std::uint32_t kCellLit[5][5] = {{0xA29A73, 0xC2AA37, 0xD1AE09, 0xAE9A37, 0x969073},
                                             {0xD0B637, 0xFCD000, 0xF4C900, 0xD5B000, 0xA69337},
                                             {0xF6CC09, 0xFCD000, 0xFCD000, 0xDEB700, 0xB69809},
                                             {0xD0B537, 0xFCD000, 0xF4CA00, 0xD5B000, 0xA69337},
                                             {0xA29A73, 0xC2AA37, 0xD1AE09, 0xAE9A37, 0x969073}};
inline const std::uint32_t kCellTrail[5][5] = {{0x908861, 0x8F7714, 0x846101, 0x7B6714, 0x847E61},
                                               {0x9D8314, 0xAA7E00, 0xA27700, 0x835E00, 0x736014},
                                               {0xA97F01, 0xAA7E00, 0xAA7E00, 0x8C6500, 0x694B01},
                                               {0x9D8214, 0xAA7E00, 0xA27800, 0x835E00, 0x736014},
                                               {0x908861, 0x8F7714, 0x846101, 0x7B6714, 0x847E61}};
inline const std::uint32_t kCellUnlit[5][5] = {{0x7E7E7E, 0x575757, 0x383838, 0x535353, 0x7C7C7C},
                                               {0x575757, 0x323232, 0x323232, 0x2E2E2E, 0x505050},
                                               {0x373738, 0x323232, 0x313232, 0x2C2C2C, 0x2C2C2C},
                                               {0x535353, 0x2D2E2E, 0x2D2C2C, 0x282928, 0x4D4D4D},
                                               {0x7C7C7C, 0x505050, 0x2C2C2C, 0x4D4D4C, 0x7A7A7A}};

// A 5 by 5, 24-bit cell picture with no colour table.
inline Bytes CellDib(const std::uint32_t (&pixels)[5][5]) {
    Picture p;
    p.width = 5;
    p.height = 5;
    p.bitCount = 24;
    p.palette.clear();
    p.pixel = [&pixels](int x, int y) { return pixels[y][x]; };
    return PackDib(p);
}

} // namespace dibtest

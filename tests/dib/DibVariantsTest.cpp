// The BMP variants that skin authors' tools write, each read into the
// canonical bottom-up DIB and drawn, pixel for pixel against the picture
// written and against Qt's own BMP reader; and the run-length streams that
// must be refused.
#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "platform/DeviceContext.h"
#include "platform/testing/TestHooks.h"
#include "platform/ui/ImageSurface.h"
#include "support/DibBuilder.h"
#include "support/DibSurface.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dibtest;

namespace {

// 0xRRGGBB of each index of the 16-entry test palette.
std::vector<std::uint32_t> Palette(int n) {
    std::vector<std::uint32_t> p;
    // The factors are odd, so each channel takes a different value for every index up to 255.
    // Index 1 is 0x3B7124, and index 0 is 0x000007, not black, which keeps it apart from an index
    // without an entry.
    for (int i = 0; i < n; ++i)
        p.push_back(std::uint32_t((i * 0x3B) & 0xFF) << 16 | std::uint32_t((i * 0x71) & 0xFF) << 8 |
                    std::uint32_t((i * 0x1D + 7) & 0xFF));
    return p;
}

Picture Indexed(int width, int height, int bits, int colours) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bitCount = bits;
    p.palette = Palette(colours);
    // The remainder keeps each index below colours: with 16 colours, pixel (1, 2) has index 13.
    // The count is captured by value because the function object outlives this call.
    p.pixel = [colours](int x, int y) { return std::uint32_t(x * 3 + y * 5) % colours; };
    return p;
}

// 0xAARRGGBB pixels with every channel and the alpha varying.
Picture Direct(int width, int height, int bits) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bitCount = bits;
    p.palette.clear();
    // Pixel (1, 1) is 0x31254020: alpha 49, red 37, green 64, blue 32. The channels follow
    // different formulas, so swapped channels or swapped rows show up as wrong colours.
    p.pixel = [](int x, int y) {
        return std::uint32_t((x * 40 + y * 9) & 0xFF) << 24 | std::uint32_t((x * 37) & 0xFF) << 16 |
               std::uint32_t((y * 53 + 11) & 0xFF) << 8 | std::uint32_t((x * y * 29 + 3) & 0xFF);
    };
    return p;
}

// Channel `c8` as a reader sees it after the writer kept its top bits under
// `mask`: those bits repeated to fill 8 bits.
std::uint32_t Widened(std::uint32_t c8, std::uint32_t mask) {
    // Only the number of set bits matters here, not their place in the pixel, because c8 is the
    // channel already moved down to 8 bits.
    int bits = 0;
    for (std::uint32_t m = mask; m != 0; m >>= 1)
        bits += int(m & 1);
    if (bits == 0)
        return 0;
    // A channel of 8 bits or more keeps all of c8; with 10 bits the extra low bits do not reach
    // the 8-bit result.
    if (bits >= 8)
        return c8;
    const std::uint32_t top = c8 >> (8 - bits);
    std::uint32_t out = 0;
    int filled = 0;
    // The top bits are appended until at least 8 are filled, then the surplus is shifted out. For
    // 0x25 under a 5-bit mask, top is 4, two rounds give 132 in 10 bits, and 132 >> 2 is 0x21.
    // Full 5 bits, 31, become 255.
    for (; filled < 8; filled += bits)
        out = (out << bits) | top;
    return (out >> (filled - 8)) & 0xFF;
}

// The 0xRRGGBB that pixel (x, y) of `p` written as `o` must read as.
std::uint32_t Expected(const Picture& p, const BmpOptions& o, int x, int y) {
    const std::uint32_t v = p.pixel(x, y);
    // An index is looked up only if the palette has it and the file was written with that entry. A
    // negative paletteEntries sets no limit; with 3 entries written, indexes 3 and up read black.
    if (p.bitCount <= 8)
        return v < p.palette.size() && (o.paletteEntries < 0 || int(v) < o.paletteEntries)
                   ? p.palette[v]
                   : 0;
    if (p.bitCount == 24)
        return v & 0xFFFFFF;
    // The masks are in the order red, green, blue. The alpha mask is not consulted, since the
    // drawn picture carries no alpha.
    return Widened((v >> 16) & 0xFF, o.masks[0]) << 16 | Widened((v >> 8) & 0xFF, o.masks[1]) << 8 |
           Widened(v & 0xFF, o.masks[2]);
}

// The bits of 0xRRGGBB that a picture's stored pixels fix: all of them up
// to 8 bits per pixel and at 24 bits, each channel's top mask bits else.
std::uint32_t SignificantBits(const Picture& p, const BmpOptions& o) {
    if (p.bitCount <= 8 || p.bitCount == 24)
        return 0xFFFFFF;
    std::uint32_t keep = 0;
    for (int c = 0; c < 3; ++c) {
        int bits = 0;
        for (std::uint32_t m = o.masks[std::size_t(c)]; m != 0; m >>= 1)
            bits += int(m & 1);
        // Shifting 0xFF00 right by the bit count brings that many ones into the top of the low
        // byte: 5 bits give 0xF8 and 6 give 0xFC, so a 5-6-5 picture compares under 0xF8FCF8.
        const std::uint32_t top = bits >= 8 ? 0xFF : (0xFF00u >> bits) & 0xFF;
        keep |= top << (16 - 8 * c);
    }
    return keep;
}

// The picture in `h` drawn on a surface of its own size.
QImage Drawn(platform::HGLOBAL h, int width, int height) {
    // The surface starts in magenta, so a pixel that the drawing misses does not pass for black or
    // for palette index 0.
    QImage s = Surface(width, height, qRgb(0xEE, 0x00, 0xEE));
    platform::DeviceContext dc(platform::PixelsOf(s));
    // The call must report every row as drawn. EXPECT is used because a function that returns a
    // value cannot hold a fatal ASSERT. The block stays the caller's to free.
    EXPECT_EQ(dib::DibDrawAt(dc, 0, 0, width, height, h), height);
    return s;
}

// One row of the table below. The options drive both the file that is written and the colours
// Expected works out, so a change to them moves both together.
struct Variant {
    const char* name;
    Picture picture;
    BmpOptions options;
    unsigned blockBits; // bits per pixel in the block
    bool qtReads;       // Qt's reader decodes this variant too
};

// Lets a table row change a few options inside its initialiser and leave the others at their
// defaults.
BmpOptions With(std::function<void(BmpOptions&)> change) {
    BmpOptions o;
    change(o);
    return o;
}

} // namespace

TEST(DibReadFile, ReadsEveryBmpVariantIntoTheCanonicalDib) {
    // Indexed pictures keep their depth in the block, while 16 and 32 bits per pixel both become
    // 24. Widths are mostly odd or small so that the rows end in padding or in partly used bytes:
    // 13 pixels at 1 bit fill one byte and 5 bits of the next.
    const Variant variants[] = {
        {"1 bit", Indexed(13, 5, 1, 2), {}, 1, true},
        {"4 bits", Indexed(9, 4, 4, 16), {}, 4, true},
        {"8 bits", Indexed(7, 3, 8, 16), {}, 8, true},
        {"24 bits", Direct(6, 4, 24), {}, 24, true},
        {"16 bits 5-5-5, no masks", Direct(7, 3, 16), {}, 24, true},
        {"16 bits 5-6-5 bit fields after a 40-byte header", Direct(7, 3, 16),
         With([](BmpOptions& o) {
             o.compression = 3;
             o.masks = {0xF800, 0x07E0, 0x001F, 0};
         }),
         24, true},
        {"16 bits 4-4-4-4 with alpha, V5 header", Direct(5, 4, 16), With([](BmpOptions& o) {
             o.headerSize = 124;
             o.compression = 3;
             o.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
         }),
         24, true},
        {"32 bits, no masks", Direct(5, 3, 32), With([](BmpOptions& o) {
             // Expected reads the masks even where the file is meant to carry none, so they must
             // be set to the channels' real places and sizes.
             o.masks = {0xFF0000, 0xFF00, 0xFF, 0};
         }),
         24, true},
        {"32 bits with alpha, V4 header", Direct(5, 3, 32), With([](BmpOptions& o) {
             o.headerSize = 108;
             o.compression = 3;
             o.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
         }),
         24, true},
        {"32 bits 10-10-10 bit fields, V5 header", Direct(4, 3, 32), With([](BmpOptions& o) {
             // Each colour channel is 10 bits wide, so a reader must reduce it to 8; Widened then
             // expects the written 8-bit value back unchanged.
             o.headerSize = 124;
             o.compression = 3;
             o.masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
         }),
         24, false},
        {"32 bits alpha bit fields after a 40-byte header", Direct(5, 2, 32),
         With([](BmpOptions& o) {
             // The channels lie in an unusual order, with blue in the top byte and alpha in the
             // lowest, so a reader that ignored the masks would give wrong colours.
             o.compression = 6;
             o.masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
         }),
         24, false},
        {"top-down 8 bits", Indexed(7, 5, 8, 16), With([](BmpOptions& o) { o.topDown = true; }), 8,
         true},
        {"top-down 1 bit", Indexed(20, 3, 1, 2), With([](BmpOptions& o) { o.topDown = true; }), 1,
         true},
        {"top-down 24 bits", Direct(5, 4, 24), With([](BmpOptions& o) { o.topDown = true; }), 24,
         true},
        {"top-down 32 bits", Direct(3, 4, 32), With([](BmpOptions& o) {
             o.topDown = true;
             o.masks = {0xFF0000, 0xFF00, 0xFF, 0};
         }),
         24, true},
        {"12-byte OS/2 header, 8 bits", Indexed(6, 3, 8, 256),
         With([](BmpOptions& o) { o.headerSize = 12; }), 8, true},
        {"12-byte OS/2 header, 1 bit", Indexed(17, 2, 1, 2),
         With([](BmpOptions& o) { o.headerSize = 12; }), 1, true},
        {"12-byte OS/2 header, 24 bits", Direct(3, 3, 24),
         With([](BmpOptions& o) { o.headerSize = 12; }), 24, true},
        {"64-byte OS/2 header, 4 bits", Indexed(9, 3, 4, 16),
         With([](BmpOptions& o) { o.headerSize = 64; }), 4, true},
        {"16-byte OS/2 header, 8 bits", Indexed(5, 2, 8, 256),
         With([](BmpOptions& o) { o.headerSize = 16; }), 8, false},
        {"8 bits, 5 colours used", Indexed(6, 3, 8, 5), {}, 8, true},
        {"4 bits, 3 colours used, indexes beyond read black", Indexed(8, 2, 4, 6),
         With([](BmpOptions& o) { o.paletteEntries = 3; }), 4, true},
        {"8 bits, colours used 0, the pixels start after 4 entries", Indexed(6, 2, 8, 4),
         With([](BmpOptions& o) { o.colorsUsedField = 0; }), 8, false},
        {"1 bit top-down, the pixels start right after the header", Indexed(11, 4, 1, 2),
         With([](BmpOptions& o) {
             // No colour entry is written, and a count of 0 would normally mean two entries at 1
             // bit. The reader must not take pixel bytes for colours, so Expected gives black for
             // both indexes.
             o.topDown = true;
             o.paletteEntries = 0;
             o.colorsUsedField = 0;
         }),
         1, false},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const Bytes file = BmpFileOf(v.picture, v.options);
        // Counted before the read, so that the check after DibFree sees a block left behind by
        // this variant alone.
        const std::size_t blocks = platform::GlobalLiveBlockCount();
        std::string why;
        platform::HGLOBAL h = dib::DibReadBytes(file.data(), file.size(), &why);
        ASSERT_NE(h, nullptr) << why;
        const int w = v.picture.width;
        const int ht = v.picture.height;
        {
            // The pointer is used only until GlobalUnlock below, and the braces keep it from being
            // used after that.
            const auto* header = static_cast<const platform::BYTE*>(platform::GlobalLock(h));
            dib::DibHeader info;
            ASSERT_TRUE(dib::ParseDibHeader(header, platform::GlobalSize(h), info));
            EXPECT_TRUE(info.info);
            EXPECT_EQ(info.width, w);
            // Positive for the top-down variants as well: their rows must have been turned over,
            // not just copied with a negative height.
            EXPECT_EQ(info.height, ht) << "bottom-up";
            EXPECT_EQ(info.bitCount, v.blockBits);
            EXPECT_EQ(info.compression, 0u);
            // The 64-bit factor keeps the row product from overflowing. The block may be larger
            // than header, table and rows need, but not smaller.
            EXPECT_GE(platform::GlobalSize(h), info.bitsOffset + info.stride * std::uint64_t(ht));
            // The plain bytes are the block's, byte for byte.
            std::vector<platform::BYTE> packed{0xEE};
            // The vector starts with a stale byte; the comparison below fails if the reader
            // appends to it instead of replacing its contents.
            ASSERT_TRUE(dib::DibReadPacked(file.data(), file.size(), packed));
            EXPECT_EQ(packed,
                      std::vector<platform::BYTE>(header, header + platform::GlobalSize(h)));
            platform::GlobalUnlock(h);
        }
        const QImage drawn = Drawn(h, w, ht);
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(Rgb(drawn, x, y), Expected(v.picture, v.options, x, y)) << x << "," << y;
        if (v.qtReads) {
            // Qt widens a channel of fewer than 8 bits by shifting only (31 of
            // 5 bits reads 248, not 255): the stored bits must agree.
            const std::uint32_t significant = SignificantBits(v.picture, v.options);
            // Both sides are masked before comparing. A 5-bit red written from 0x25 is drawn as
            // 0x21 but reads 0x20 in Qt, and both give 0x20 under 0xF8.
            const QImage qt = QImage::fromData(file.data(), int(file.size()), "BMP");
            ASSERT_FALSE(qt.isNull()) << "Qt reads it";
            for (int y = 0; y < ht; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(Rgb(drawn, x, y) & significant, qt.pixel(x, y) & significant)
                        << x << "," << y;
        }
        dib::DibFree(h);
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
    }
}

namespace {

// An 8 by 4 picture of indexes, row 0 at the top.
using Grid = std::vector<std::vector<int>>;

Bytes RleFile(int bits, int width, int height, const Bytes& stream) {
    Picture p = Indexed(width, height, bits, 16);
    BmpOptions o;
    // Compression 1 is RLE8 and 2 is RLE4. The picture supplies the size and the 16-entry palette,
    // and the stream is passed as the pixel bytes.
    o.compression = bits == 8 ? 1 : 2;
    o.pixels = stream;
    return BmpFileOf(p, o);
}

} // namespace

TEST(DibReadFile, DecodesEveryRunLengthEscape) {
    constexpr int S = -1; // a pixel the stream skips: index 0 here, undefined in Qt's reader
    // Streams run from the bottom row up while the grids are listed from the top, so the first
    // bytes decode into the last grid row. In RLE4 the high half of a byte comes first: 5, 0x12
    // gives 1 2 1 2 1, and the absolute bytes 0x34, 0x50 give 3 4 5 with the last half unused.
    const struct {
        const char* name;
        int bits;
        Bytes stream;
        Grid expected; // rows from the top; S: skipped by the stream
    } cases[] = {
        {"RLE8: runs, absolute runs (odd, padded), delta, end of line, end of picture",
         8,
         {// bottom row: run of 3 x 5, absolute 3 pixels 1 2 3 + pad, run of 2 x 9
          3, 5, 0, 3, 1, 2, 3, 0, 2, 9, 0, 0,
          // second row: delta right 2 and up 1 (to the third row, x 2), run 2 x 7
          0, 2, 2, 1, 2, 7, 0, 0,
          // top row: absolute 4 pixels, then end of picture
          0, 4, 10, 11, 12, 13, 0, 1},
         {{10, 11, 12, 13, S, S, S, S},
          {S, S, 7, 7, S, S, S, S},
          {S, S, S, S, S, S, S, S},
          {5, 5, 5, 1, 2, 3, 9, 9}}},
        {"RLE4: alternating runs, absolute runs of odd length, delta",
         4,
         {// bottom row: run of 5 alternating 1,2; absolute 3 pixels 3 4 5 (2 bytes, no pad)
          5, 0x12, 0, 3, 0x34, 0x50, 0, 0,
          // delta to x 4 of the next row, run 4 of 6,7
          0, 2, 4, 1, 4, 0x67, 0, 1},
         {{S, S, S, S, S, S, S, S},
          {S, S, S, S, 6, 7, 6, 7},
          {S, S, S, S, S, S, S, S},
          {1, 2, 1, 2, 1, 3, 4, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = RleFile(c.bits, 8, 4, c.stream);
        std::string why;
        platform::HGLOBAL h = dib::DibReadBytes(file.data(), file.size(), &why);
        ASSERT_NE(h, nullptr) << why;
        const QImage drawn = Drawn(h, 8, 4);
        const QImage qt = QImage::fromData(file.data(), int(file.size()), "BMP");
        ASSERT_FALSE(qt.isNull());
        const std::vector<std::uint32_t> palette = Palette(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // A skipped pixel must be drawn in the colour of index 0, 0x000007, so the decoder
                // has to clear the rows before it fills them.
                const int index = c.expected[y][x];
                ASSERT_EQ(Rgb(drawn, x, y), palette[std::size_t(index < 0 ? 0 : index)])
                    << x << "," << y;
                // Only pixels that the stream sets are compared with Qt, as the skipped ones have
                // no agreed value there.
                if (index >= 0) {
                    ASSERT_EQ(Rgb(drawn, x, y), qt.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
                }
            }
        dib::DibFree(h);
    }
}

TEST(DibReadFile, RefusesHostileRunLengthStreamsWithAReason) {
    // All pictures are 8 by 4, and several streams go just one step too far. A run of 5 and a run
    // of 4 reach column 9; four ends of line lead to row 4, past rows 0 to 3; two ends of line and
    // a delta of 2 up reach that same row.
    const struct {
        const char* name;
        int bits;
        Bytes stream;
        const char* reason;
    } cases[] = {
        {"run past the row", 8, {9, 1, 0, 1}, "past the end of its row"},
        {"run past the row after a run", 8, {5, 1, 4, 2, 0, 1}, "past the end of its row"},
        {"absolute run past the row", 8, {6, 1, 0, 3, 1, 2, 3, 0, 0, 1}, "past the end of its row"},
        {"RLE4 run past the row", 4, {9, 0x11, 0, 1}, "past the end of its row"},
        {"run past the picture", 8, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, "past the last row"},
        {"delta past the right edge", 8, {0, 2, 9, 0, 0, 1}, "leaves the picture"},
        {"delta past the top", 8, {0, 2, 0, 4, 0, 1}, "leaves the picture"},
        {"delta past the top after lines", 8, {0, 0, 0, 0, 0, 2, 0, 2, 0, 1}, "leaves the picture"},
        {"no end marker", 8, {2, 1, 0, 0, 2, 2}, "end-of-picture mark"},
        {"empty stream", 8, {}, "end-of-picture mark"},
        {"cut inside an absolute run", 8, {0, 5, 1, 2}, "absolute run"},
        {"cut inside a delta", 8, {0, 2, 1}, "delta"},
    };
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = RleFile(c.bits, 8, 4, c.stream);
        // Offset 10 of the file header holds where the pixels start. Cutting the file there leaves
        // not one byte of stream.
        if (c.stream.empty())
            file.resize(GetDword(file.data(), 10)); // the pixels would start at the end
        std::string why;
        EXPECT_EQ(dib::DibReadBytes(file.data(), file.size(), &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A stream may fail after rows have been decoded, and the block must be released on that
        // path too.
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
        // Refused after the pixels were begun: the plain bytes hold nothing.
        std::vector<platform::BYTE> packed{0xEE};
        // Kept apart from why, so that the check below proves both readers give the same reason
        // for the same bytes.
        std::string packedWhy;
        EXPECT_FALSE(dib::DibReadPacked(file.data(), file.size(), packed, &packedWhy));
        EXPECT_TRUE(packed.empty());
        EXPECT_EQ(packedWhy, why);
    }
}

TEST(DibReadFile, SaysWhyWhatStaysRefusedIsRefused) {
    const Picture eight = Indexed(4, 4, 8, 16);
    // Writes a well-formed file first and then lets change damage it, so each case has one known
    // defect. Most cases use the default 8-bit picture, 4 by 4 with 16 colours.
    const auto file = [&](std::function<void(Bytes&)> change,
                          const Picture& p = Indexed(4, 4, 8, 16), BmpOptions o = {}) {
        Bytes b = BmpFileOf(p, o);
        change(b);
        return b;
    };
    // Size of the file header, so F + n is byte n of the picture header: width at 4, height at 8,
    // bits per pixel at 14, compression at 16, colours used at 32.
    constexpr std::size_t F = 14;
    // The cut 16-bit picture has rows of 6 bytes padded to 8. Losing 3 bytes takes the 2 padding
    // bytes and half of the last pixel, so real pixel data is gone.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"not BM", file([](Bytes& b) { b[0] = 'X'; }), "not a BMP file"},
        {"shorter than the file header", Bytes{'B', 'M', 0, 0}, "not a BMP file"},
        {"cut inside the header", file([](Bytes& b) { b.resize(30); }), "ends inside its header"},
        {"cut inside the pixels", file([](Bytes& b) { b.resize(b.size() - 5); }),
         "ends inside its pixels"},
        {"16-bit pixels cut", file([](Bytes& b) { b.resize(b.size() - 3); }, Direct(3, 2, 16)),
         "ends inside its pixels"},
        {"header of 20 bytes", file([](Bytes& b) { PutDword(b, F, 20); }), "20 bytes"},
        {"JPEG inside", file([](Bytes& b) { PutDword(b, F + 16, 4); }), "JPEG"},
        {"PNG inside", file([](Bytes& b) { PutDword(b, F + 16, 5); }), "PNG"},
        {"2 bits per pixel", file([](Bytes& b) { PutWord(b, F + 14, 2); }), "2 bits per pixel"},
        {"64 bits per pixel", file([](Bytes& b) { PutWord(b, F + 14, 64); }), "64 bits per pixel"},
        {"RLE8 on 4 bits", file([](Bytes& b) { PutDword(b, F + 16, 1); }, Indexed(4, 4, 4, 16)),
         "compression 1 with 4 bits"},
        {"bit fields on 8 bits", file([](Bytes& b) { PutDword(b, F + 16, 3); }),
         "compression 3 with 8 bits"},
        {"unknown compression", file([](Bytes& b) { PutDword(b, F + 16, 11); }), "compression 11"},
        {"top-down run-length rows", file([](Bytes& b) {
             // RLE8 fits the 8 bits of this picture, which leaves the negative height as the
             // ground for refusal.
             PutDword(b, F + 16, 1);
             PutDword(b, F + 8, std::uint32_t(-4));
         }),
         "top-down"},
        {"zero width", file([](Bytes& b) { PutDword(b, F + 4, 0); }), "width or height"},
        {"zero height", file([](Bytes& b) { PutDword(b, F + 8, 0); }), "width or height"},
        {"masks that are not one run",
         file([](Bytes&) {}, Direct(2, 2, 16), With([](BmpOptions& o) {
                  // 0xF00F has ones at both ends and a gap between them, so its bits do not form a
                  // single number.
                  o.compression = 3;
                  o.masks = {0xF00F, 0x00F0, 0x0F00, 0};
              })),
         "not one run of bits"},
        {"OS/2 Huffman", file([](Bytes&) {}, eight, With([](BmpOptions& o) {
                                  // After a 64-byte OS/2 header compression 3 means Huffman, while
                                  // after the 40-byte header it means bit fields; the reader must
                                  // look at the header size before it names the reason.
                                  o.headerSize = 64;
                                  o.compression = 3;
                              })),
         "Huffman"},
        {"colours used 257", file([](Bytes& b) { PutDword(b, F + 32, 257); }), "256 colours"},
        {"too large", file([](Bytes& b) { PutDword(b, F + 4, 0x7FFFFFFF); }), "16 MiB"},
    };
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(dib::DibReadBytes(c.bytes.data(), c.bytes.size(), &why), nullptr);
        // The reason also fixes the order of the checks. The file with width 0x7FFFFFFF has far
        // too few pixel bytes as well, yet it must be refused for its size and not for ending
        // early.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
        std::vector<platform::BYTE> packed{0xEE};
        std::string packedWhy;
        EXPECT_FALSE(dib::DibReadPacked(c.bytes.data(), c.bytes.size(), packed, &packedWhy));
        // The stale byte must be gone: a refused read empties the vector and does not leave the
        // old contents for the caller.
        EXPECT_TRUE(packed.empty());
        EXPECT_EQ(packedWhy, why);
    }
}

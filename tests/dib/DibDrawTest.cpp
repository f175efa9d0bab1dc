// Drawing packed DIBs with DibDraw and DibDrawAt.
#include "dib/Dib.h"
#include "platform/DeviceContext.h"
#include "platform/ui/ImageSurface.h"
#include "support/DibBuilder.h"
#include "support/DibSurface.h"

#include <gtest/gtest.h>

using namespace dibtest;

namespace {

// Neither black nor white, so a pixel left untouched can't pass for a drawn pixel of the strip.
constexpr std::uint32_t BG = 0x123456;

// A 160 by 16 strip of ten frames: in frame f, pixel (x, y) is lit when
// (x + y + f) is divisible by 3, so every frame differs from its neighbours.
bool StripLit(int x, int y) {
    // Pixel (0, 0) gives 0 and is lit, while (16, 0), the same place in the second frame, gives 0
    // + 0 + 1 = 1 and is dark. A copy from the wrong frame therefore shows.
    return (x % 16 + y + x / 16) % 3 == 0;
}

// Height, depth and palette stay at Picture's defaults; the tests count on 16 rows, one bit a
// pixel, and black and white for 0 and 1.
Picture Strip() {
    Picture p;
    p.width = 160;
    p.pixel = [](int x, int y) { return StripLit(x, y) ? 1u : 0u; };
    return p;
}

} // namespace

TEST(DibDraw, CopiesTheSecondFrameOfAStripUnscaled) {
    platform::HGLOBAL h = Block(PackDib(Strip()));
    QImage s = Surface(40, 30);
    platform::DeviceContext dc(platform::PixelsOf(s));
    EXPECT_EQ(dib::DibDraw(dc, {10, 5, 26, 21}, h, {16, 0, 32, 16}), 16);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Right and bottom edges are exclusive: the rectangle {10, 5, 26, 21} covers columns
            // 10 to 25 and rows 5 to 20.
            const bool inside = x >= 10 && x < 26 && y >= 5 && y < 21;
            const std::uint32_t want =
                !inside ? BG : (StripLit(16 + x - 10, y - 5) ? 0xFFFFFF : 0x000000);
            ASSERT_EQ(Rgb(s, x, y), want) << x << "," << y;
        }
    platform::GlobalFree(h);
}

TEST(DibDraw, ThePartOfTheSourceOutsideThePictureDrawsNothing) {
    platform::HGLOBAL h = Block(PackDib(Strip()));
    struct Case {
        const char* name;
        platform::RECT src;
        int rows;
    } cases[] = {
        {"right of the strip", {152, 0, 168, 16}, 16},
        {"wholly right", {160, 0, 176, 16}, 0},
        {"left and above", {-4, -6, 12, 10}, 10},
        {"below", {0, 8, 16, 24}, 8},
    };
    for (const Case& c : cases) {
        // A fresh surface for each case, so that pixels drawn by the case before can't hide ones
        // that are missing.
        QImage s = Surface(16, 16);
        platform::DeviceContext dc(platform::PixelsOf(s));
        // The result counts rows inside the picture, whatever the columns do: {152, 0, 168, 16}
        // has only 8 columns in the strip but all 16 rows, while {-4, -6, 12, 10} keeps rows 0 to
        // 9 and gives 10.
        EXPECT_EQ(dib::DibDraw(dc, {0, 0, 16, 16}, h, c.src), c.rows) << c.name;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Source and target are the same size, so clipping must not shift the picture:
                // with a source starting at (-4, -6), picture pixel (0, 0) belongs at (4, 6).
                const int px = c.src.left + x;
                const int py = c.src.top + y;
                const bool inPicture = px >= 0 && px < 160 && py >= 0 && py < 16;
                const std::uint32_t want =
                    !inPicture ? BG : (StripLit(px, py) ? 0xFFFFFF : 0x000000);
                ASSERT_EQ(Rgb(s, x, y), want) << c.name << " " << x << "," << y;
            }
    }
    platform::GlobalFree(h);
}

TEST(DibDrawAt, DrawsASmallPictureAtItsPlaceAndLeavesTheRestOfTheArea) {
    platform::HGLOBAL h = Block(CellDib(kCellLit));
    QImage s = Surface(12, 12);
    platform::DeviceContext dc(platform::PixelsOf(s));
    // The area is 7 by 7 and the picture 5 by 5: it is not stretched, and the result is the
    // picture's five rows.
    EXPECT_EQ(dib::DibDrawAt(dc, 3, 2, 7, 7, h), 5);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool dot = x >= 3 && x < 8 && y >= 2 && y < 7;
            ASSERT_EQ(Rgb(s, x, y), dot ? kCellLit[y - 2][x - 3] : BG) << x << "," << y;
        }
    // A larger picture: only its top-left part.
    QImage t = Surface(4, 4);
    platform::DeviceContext small(platform::PixelsOf(t));
    EXPECT_EQ(dib::DibDrawAt(small, 0, 0, 3, 2, h), 2);
    EXPECT_EQ(Rgb(t, 2, 1), kCellLit[1][2]);
    EXPECT_EQ(Rgb(t, 3, 1), BG);
    EXPECT_EQ(Rgb(t, 2, 2), BG);
    platform::GlobalFree(h);
}

TEST(DibDraw, ColourTablesOfEveryDepthAreUsed) {
    for (const int bits : {1, 4, 8}) {
        Picture p;
        // Nine pixels end a row partway through a byte at 1 and 4 bits, and the rows need padding
        // at all three depths: they take 4, 8 and 12 bytes.
        p.width = 9;
        p.height = 3;
        p.bitCount = bits;
        p.palette.clear();
        // The second term differs for each i and stays below 0x100000, so no two entries are alike
        // and a wrong index shows. Entry 17, for instance, is 0x103311.
        for (int i = 0; i < (1 << bits); ++i)
            p.palette.push_back(std::uint32_t(0x100000 * (i % 16) + 0x0301 * i));
        p.pixel = [bits](int x, int y) { return std::uint32_t(x + 3 * y) % (1u << bits); };
        platform::HGLOBAL h = Block(PackDib(p));
        QImage s = Surface(9, 3);
        platform::DeviceContext dc(platform::PixelsOf(s));
        EXPECT_EQ(dib::DibDrawAt(dc, 0, 0, 9, 3, h), 3) << bits;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(Rgb(s, x, y), p.palette[p.pixel(x, y)]) << bits << ": " << x << "," << y;
        platform::GlobalFree(h);
    }
}

TEST(DibDraw, StretchesByNearestNeighbour) {
    Picture p;
    p.width = 2;
    p.height = 2;
    p.bitCount = 24;
    // At 24 bits there is no colour table, and the pixel function returns the colour itself
    // instead of an index.
    p.palette.clear();
    const std::uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    p.pixel = [&](int x, int y) { return colours[y][x]; };
    platform::HGLOBAL h = Block(PackDib(p));
    QImage s = Surface(8, 8);
    platform::DeviceContext dc(platform::PixelsOf(s));
    // Two by two pixels go to six by four, so each becomes a block 3 wide and 2 high; (4, 3) shows
    // colours[1][1]. The result counts rows of the target, 4, not the 2 of the source.
    EXPECT_EQ(dib::DibDraw(dc, {1, 1, 7, 5}, h, {0, 0, 2, 2}), 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
            ASSERT_EQ(Rgb(s, x, y), inside ? colours[(y - 1) / 2][(x - 1) / 3] : BG)
                << x << "," << y;
        }
    platform::GlobalFree(h);
}

TEST(DibDraw, NullShortAndForeignHandlesDrawNothing) {
    Bytes packed = PackDib(Strip());
    // Rows are stored from the bottom up, so the end of the block holds the top of the picture.
    packed.resize(packed.size() - 200); // the top rows are missing from the block
    platform::HGLOBAL cut = Block(packed);
    Bytes tiny(20, 0);
    // The header claims 40 bytes in a block of 20, so its fields can't all be there.
    PutDword(tiny, 0, 40);
    platform::HGLOBAL header = Block(tiny);
    QImage s = Surface(16, 16);
    platform::DeviceContext dc(platform::PixelsOf(s));
    EXPECT_EQ(dib::DibDraw(dc, {0, 0, 16, 16}, nullptr, {0, 0, 16, 16}), 0);
    EXPECT_EQ(dib::DibDraw(dc, {0, 0, 16, 16}, header, {0, 0, 16, 16}), 0);
    platform::GlobalFree(header);
    // The handle was freed just above; it must be recognised as no longer valid and draw nothing.
    EXPECT_EQ(dib::DibDraw(dc, {0, 0, 16, 16}, header, {0, 0, 16, 16}), 0) << "freed";
    // 200 bytes are ten whole rows of 20 bytes: the top ten rows are not drawn.
    EXPECT_EQ(dib::DibDraw(dc, {0, 0, 16, 16}, cut, {0, 0, 16, 16}), 6);
    // Row 9 is the last one missing and row 10 the first one drawn, which pins the cut to the
    // exact row.
    EXPECT_EQ(Rgb(s, 0, 9), BG);
    EXPECT_EQ(Rgb(s, 0, 10), StripLit(0, 10) ? 0xFFFFFFu : 0u);
    EXPECT_EQ(platform::GlobalFlags(cut), 0u) << "unlocked again";
    platform::GlobalFree(cut);
}

// The three 5 by 5 dot pictures of the preview grid, pixel for pixel.
#include "ResourceBytes.h"
#include "res/ResourceIds.h"

#include <array>
#include <gtest/gtest.h>

namespace {

using namespace restest;

// Colours are 0xRRGGBB and pixel (x, y) is at index y * 5 + x: in the lit picture, (1, 2) is entry
// 11, 0xFCD000.
struct Cell {
    unsigned id;
    const char* name;
    std::array<std::uint32_t, 25> rgb; // rows from the top
};

const Cell kCells[] = {
    {res::IDB_CELL_LIT,
     "lit",
     {0xA29A73, 0xC2AA37, 0xD1AE09, 0xAE9A37, 0x969073, 0xD0B637, 0xFCD000, 0xF4C900, 0xD5B000,
      0xA69337, 0xF6CC09, 0xFCD000, 0xFCD000, 0xDEB700, 0xB69809, 0xD0B537, 0xFCD000, 0xF4CA00,
      0xD5B000, 0xA69337, 0xA29A73, 0xC2AA37, 0xD1AE09, 0xAE9A37, 0x969073}},
    {res::IDB_CELL_TRAIL,
     "trail",
     {0x908861, 0x8F7714, 0x846101, 0x7B6714, 0x847E61, 0x9D8314, 0xAA7E00, 0xA27700, 0x835E00,
      0x736014, 0xA97F01, 0xAA7E00, 0xAA7E00, 0x8C6500, 0x694B01, 0x9D8214, 0xAA7E00, 0xA27800,
      0x835E00, 0x736014, 0x908861, 0x8F7714, 0x846101, 0x7B6714, 0x847E61}},
    {res::IDB_CELL_UNLIT,
     "unlit",
     {0x7E7E7E, 0x575757, 0x383838, 0x535353, 0x7C7C7C, 0x575757, 0x323232, 0x323232, 0x2E2E2E,
      0x505050, 0x373738, 0x323232, 0x313232, 0x2C2C2C, 0x2C2C2C, 0x535353, 0x2D2E2E, 0x2D2C2C,
      0x282928, 0x4D4D4D, 0x7C7C7C, 0x505050, 0x2C2C2C, 0x4D4D4C, 0x7A7A7A}},
};

TEST(CellPictures, Are24BitDibsWithoutColourTable) {
    for (const Cell& cell : kCells) {
        SCOPED_TRACE(cell.name);
        const auto dib = ResourceBytes(platform::RT_BITMAP, cell.id);
        // The 40-byte header is followed directly by five rows of 16 bytes, 120 in all, which
        // leaves no room for a colour table.
        ASSERT_EQ(dib.size(), 40u + 5 * 16);
        const InfoHeader h = ReadInfoHeader(dib);
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, 5u);
        // A positive height means that the rows are stored from the bottom up.
        EXPECT_EQ(h.height, 5u);
        EXPECT_EQ(h.planes, 1u);
        EXPECT_EQ(h.bitCount, 24u);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.clrUsed, 0u);
    }
}

TEST(CellPictures, HoldExactlyTheirPixelsBottomUpBlueFirst) {
    for (const Cell& cell : kCells) {
        SCOPED_TRACE(cell.name);
        const auto dib = ResourceBytes(platform::RT_BITMAP, cell.id);
        // Asserted before any indexing: the highest byte read below is 104 + 15 = 119.
        ASSERT_EQ(dib.size(), 120u);
        for (unsigned y = 0; y < 5; ++y) {
            // The top row, y 0, starts at 40 + 4 * 16 = 104, and the bottom row, y 4, at 40.
            const std::size_t row = 40 + std::size_t(4 - y) * 16; // 15 bytes padded to 16
            for (unsigned x = 0; x < 5; ++x) {
                const std::size_t at = row + x * 3;
                // The bytes 73 9A A2 are put together as 0xA29A73, the form used in the table.
                const std::uint32_t stored =
                    std::uint32_t(dib[at + 2]) << 16 | std::uint32_t(dib[at + 1]) << 8 | dib[at];
                EXPECT_EQ(stored, cell.rgb[y * 5 + x]) << "pixel " << x << "," << y;
            }
            // Five pixels take bytes 0 to 14, so byte 15 is the only padding in a row.
            EXPECT_EQ(dib[row + 15], 0u) << "padding of row " << y;
        }
    }
}

} // namespace

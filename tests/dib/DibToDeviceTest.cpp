// Packed DIBs copied and stretched onto a device context.
#include "dib/DibToDevice.h"

#include "platform/ui/ImageSurface.h"
#include "support/DibBuilder.h"
#include "support/DibSurface.h"

#include <gtest/gtest.h>
#include <vector>

using namespace dibtest;
using dib::DibBits;
using platform::DeviceContext;

namespace {

// A pixel that a call must leave alone still reads this value. Its low byte 0x56 is no multiple of
// 0x20, so no colour of the pictures here can be taken for it.
constexpr std::uint32_t BG = 0x123456;

// A 4 by 6 picture at 24 bits whose every pixel has its own colour.
std::uint32_t Colour(int x, int y) {
    // Red and green grow with x and blue with y: pixel (1, 2) is 0x202060. Blue would carry into
    // green from y 7 on; the six rows used here stay below that.
    return std::uint32_t(0x101000 * (x + 1) + 0x20 * (y + 1));
}

struct Dib {
    Bytes bytes;
    // The view points into bytes, so the Dib must outlive it and keep its size. The pixels are
    // taken to follow the 40 header bytes directly, which holds only without a colour table.
    DibBits view() const { return {bytes.data(), 40, bytes.data() + 40, bytes.size() - 40}; }
};

Dib Picture24(int w = 4, int h = 6) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitCount = 24;
    p.palette.clear();
    p.pixel = Colour;
    return {PackDib(p)};
}

} // namespace

TEST(DibToDevice, CopiesOnlyTheScanLinesHandedOver) {
    const Dib dib = Picture24();
    // Stored row r is picture row 5 - r. Hand over stored rows 1 to 3 only.
    const std::size_t stride = Stride(4, 24);
    DibBits part = dib.view();
    // The bits begin at the first row handed over, not at stored row 0, and cover 3 rows of 12
    // bytes. The start scan of 1 in the call says which row that is.
    part.bits = dib.bytes.data() + 40 + stride;
    part.bitsBytes = 3 * stride;
    QImage s = Surface(4, 6);
    DeviceContext dc(platform::PixelsOf(s));
    EXPECT_EQ(dib::SetDIBitsToDevice(dc, 0, 0, 4, 6, 0, 0, 1, 3, part, dib::DIB_RGB_COLORS), 3);
    for (int y = 0; y < 6; ++y) {
        const int stored = 5 - y;
        // Surface row y takes stored row 5 - y, so rows 2 to 4 are drawn and rows 0, 1 and 5 keep
        // the background.
        const bool handed = stored >= 1 && stored <= 3;
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(Rgb(s, x, y), handed ? Colour(x, y) : BG) << x << "," << y;
    }
}

TEST(DibToDevice, APictureOverTheSurfacesEdgeIsClippedToIt) {
    const Dib dib = Picture24();
    QImage s = Surface(3, 3);
    DeviceContext dc(platform::PixelsOf(s));
    std::vector<QRect> drawn;
    dc.SetDrawnCallback([&](const platform::RECT& r) {
        drawn.push_back(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    });
    // Picture at (-1, -2): its pixel (1, 2) lands on surface (0, 0).
    EXPECT_EQ(dib::SetDIBitsToDevice(dc, -1, -2, 4, 6, 0, 0, 0, 6, dib.view(), dib::DIB_RGB_COLORS),
              3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(Rgb(s, x, y), Colour(x + 1, y + 2)) << x << "," << y;
    // One call reports one rectangle, already clipped to the surface.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], QRect(0, 0, 3, 3));
    // Wholly outside the surface: nothing drawn, nobody told.
    EXPECT_EQ(
        dib::SetDIBitsToDevice(dc, -10, -20, 4, 6, 0, 0, 0, 6, dib.view(), dib::DIB_RGB_COLORS), 0);
    EXPECT_EQ(dib::StretchDIBits(dc, 40, 40, 8, 8, 0, 0, 4, 6, dib.view(), dib::DIB_RGB_COLORS,
                                 dib::SRCCOPY),
              0);
    EXPECT_EQ(drawn.size(), 1u);
}

TEST(DibToDevice, RefusesWhatItCannotDraw) {
    const Dib dib = Picture24();
    Dib topDown = dib;
    // The height is at byte 8 of the header; a negative one means rows stored from the top down.
    PutDword(topDown.bytes, 8, std::uint32_t(-6));
    Dib sixteen = dib;
    PutWord(sixteen.bytes, 14, 16);
    DibBits shortHeader = dib.view();
    shortHeader.infoBytes = 30;
    QImage s = Surface(8, 8);
    QImage argb(8, 8, QImage::Format_ARGB32);
    DeviceContext dc(platform::PixelsOf(s));
    DeviceContext wrongSurface(platform::PixelsOf(argb));
    const auto copy = [](DeviceContext& d, const DibBits& v,
                         platform::UINT use = dib::DIB_RGB_COLORS) {
        return dib::SetDIBitsToDevice(d, 0, 0, 4, 6, 0, 0, 0, 6, v, use);
    };
    EXPECT_EQ(copy(dc, topDown.view()), 0);
    EXPECT_EQ(copy(dc, sixteen.view()), 0);
    EXPECT_EQ(copy(dc, shortHeader), 0);
    EXPECT_EQ(copy(dc, dib.view(), 1), 0) << "palette indexes";
    EXPECT_EQ(copy(wrongSurface, dib.view()), 0);
    EXPECT_EQ(
        dib::StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 4, 6, dib.view(), dib::DIB_RGB_COLORS, 0x00EE0086),
        0);
    EXPECT_EQ(dib::StretchDIBits(dc, 0, 0, -8, 8, 0, 0, 4, 6, dib.view(), dib::DIB_RGB_COLORS,
                                 dib::SRCCOPY),
              0);
    // None of the refused calls on this surface may have drawn even part of the picture.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Rgb(s, x, y), BG);
    // The unchanged picture is accepted on the same context, so each refusal above is due to the
    // one thing altered there.
    EXPECT_EQ(copy(dc, dib.view()), 6) << "the same picture, well formed";
}

TEST(DibToDevice, ColourEntriesBeyondTheReadableTableAreBlack) {
    Picture p;
    p.width = 4;
    p.height = 1;
    p.bitCount = 8;
    p.palette = {0x111111, 0x222222, 0x333333, 0x444444};
    p.pixel = [](int x, int) { return std::uint32_t(x); };
    const Bytes b = PackDib(p);
    // Only the first two entries are readable; pixel 3 also lies beyond the
    // entries that the header counts once colours used is cut to 3.
    Bytes cut = b;
    PutDword(cut, 32, 3);
    // The readable header part is 40 bytes plus two entries of 4, while the pixels still start
    // after all four entries. The 4 pixel bytes are the single row.
    const DibBits view{cut.data(), 40 + 8, cut.data() + 40 + 16, 4};
    QImage s = Surface(4, 1);
    DeviceContext dc(platform::PixelsOf(s));
    EXPECT_EQ(dib::SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, view, dib::DIB_RGB_COLORS), 1);
    EXPECT_EQ(Rgb(s, 0, 0), 0x111111u);
    EXPECT_EQ(Rgb(s, 1, 0), 0x222222u);
    // Entry 2 is within the 3 that the header counts but past the two readable ones; entry 3 is
    // past both limits.
    EXPECT_EQ(Rgb(s, 2, 0), 0u);
    EXPECT_EQ(Rgb(s, 3, 0), 0u);
}

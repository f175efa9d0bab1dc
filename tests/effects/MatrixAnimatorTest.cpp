// The dot-matrix preview animator: sampling, zoom, motion, styles, painting.
#include "dib/Dib.h"
#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "platform/DeviceContext.h"
#include "platform/ProgramCode.h"
#include "platform/Resources.h"
#include "platform/testing/TestHooks.h"
#include "platform/ui/ImageSurface.h"
#include "support/DibBuilder.h"
#include "support/DibSurface.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace dibtest;
using effects::CMatrixAnimator;

namespace {

using Lit = std::function<bool(int x, int y)>;

// A one-bit frame picture in a block of its own (exactly as large as it must
// be, so that any read beyond it stands out under the sanitizers).
platform::HGLOBAL Frame(int width, int height, Lit lit) {
    Picture p;
    p.width = width;
    p.height = height;
    // Pixel value 1 is the one the tests count as lit: a cell sampled from it must become
    // kCellLit. The predicate is captured by copy, so the picture does not depend on the
    // parameter's lifetime.
    p.pixel = [lit](int x, int y) { return lit(x, y) ? 1u : 0u; };
    return Block(PackDib(p));
}

// An animator as the effect editor starts a preview of a frame picture.
struct Preview {
    CMatrixAnimator a;
    explicit Preview(platform::DWORD flags, platform::HGLOBAL frame = nullptr, int dx = 1,
                     int dy = 0) {
        // Reset comes first, because the fields set below replace its defaults. Left alone after
        // Reset, the animator samples the program's code, as the Memory style tests do.
        a.Reset();
        a.m_dwFlags = flags;
        a.m_nDeltaX = dx;
        a.m_nDeltaY = dy;
        a.m_nViewX = 0;
        a.m_nViewY = 0;
        // A zoom starts at a tenth of full size. Tests that need another zoom overwrite m_dZoom
        // after construction and before the first Step.
        if ((flags & effects::EFFECT_ZOOM) != 0)
            a.m_dZoom = 0.1;
        // TRUE hands the block to the animator, which frees it when another frame is set or when
        // it is destroyed, so no test frees a frame passed in here.
        a.SetFrame(frame, TRUE);
        a.AllocGrid();
    }
    // The grid is stored row by row, so the row comes first here, while the Lit predicates take x
    // first. A pixel (x, y) with the view at (0, 0) is therefore cell(y, x).
    platform::BYTE cell(int row, int col) const { return a.m_pCells[row * a.m_nCols + col]; }
};

// Cell pictures built from their pixel tables, installed for one test.
struct Cells {
    // The pictures are globals shared by all animators, so an instance must stay alive for as long
    // as the test paints cells. A false argument leaves that handle null, which stands for a
    // missing picture.
    Cells(bool withTrail = true, bool withUnlit = true) {
        effects::g_hCellLit = Block(CellDib(kCellLit));
        effects::g_hCellTrail = withTrail ? Block(CellDib(kCellTrail)) : nullptr;
        effects::g_hCellUnlit = withUnlit ? Block(CellDib(kCellUnlit)) : nullptr;
    }
    // The handles are cleared as well as freed, or a later test would paint from blocks that are
    // gone.
    ~Cells() {
        for (platform::HGLOBAL* h :
             {&effects::g_hCellLit, &effects::g_hCellTrail, &effects::g_hCellUnlit}) {
            platform::GlobalFree(*h);
            *h = nullptr;
        }
    }
};

// A 160 by 16 strip: pixel (x, y) lit when (x * 5 + y * 3) % 7 < 3.
bool StripLit(int x, int y) {
    // One column to the right changes the remainder by 5, one row down by 3 and a whole 16-pixel
    // frame by 80 % 7 = 3. A view that is off by one pixel or by one frame thus gives a different
    // pattern.
    return (x * 5 + y * 3) % 7 < 3;
}

// Every cell shows the picture's pixel at view + (col, row).
void ExpectCellsShowView(const Preview& p, int viewX, int viewY, const Lit& lit, int step) {
    // An ASSERT here ends only this function, so a caller that loops has to check HasFatalFailure
    // itself.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            const int x = viewX + j;
            const int y = viewY + i;
            // The bounds are tested before the predicate is asked, so a cell whose point lies
            // outside the 160 by 16 strip is expected to be unlit.
            const bool on = x >= 0 && x < 160 && y >= 0 && y < 16 && lit(x, y);
            ASSERT_EQ(p.cell(i, j) == CMatrixAnimator::kCellLit, on)
                << "step " << step << " view " << viewX << " cell " << i << "," << j;
        }
}

} // namespace

// The table fits a mapping that keeps cell 8 fixed and shows view column 8 + (j - 8) / zoom,
// rounded up, in cell column j. At 0.5, column 4 shows 8 - 8 = 0, while column 3 would need -2 and
// stays unlit. At 0.9, column 9 shows 9.11 rounded up to 10, so view column 9 is skipped.
TEST(CMatrixAnimator, ZoomMapsCellsOntoViewColumns) {
    // -1: the column is unlit.
    struct Case {
        double zoom;
        std::vector<int> shows; // view column shown by each of the 16 columns
    } cases[] = {
        {0.1, {-1, -1, -1, -1, -1, -1, -1, -1, 8, -1, -1, -1, -1, -1, -1, -1}},
        {0.5, {-1, -1, -1, -1, 0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1}},
        {0.8999999999999999, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, -1}},
        {1.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        // One run per view column k, with only that column lit, tells exactly which cell columns
        // show it. A column marked -1 must stay unlit in all 16 runs, since -1 equals no k.
        for (int k = 0; k < 16; ++k) {
            Preview p(effects::EFFECT_ZOOM, Frame(16, 16, [k](int x, int) { return x == k; }));
            p.a.m_dZoom = c.zoom;
            p.a.Step();
            // Row 8 is checked because the centre row maps onto itself at every zoom here. At 0.1
            // the other rows fall outside the view and would be unlit whatever the column.
            for (int j = 0; j < 16; ++j)
                ASSERT_EQ(p.cell(8, j) == CMatrixAnimator::kCellLit, c.shows[j] == k)
                    << "zoom " << c.zoom << " column " << j << " view column " << k;
        }
    }
    // At 0.1 only the centre cell can be lit, and it shows pixel (8, 8).
    Preview all(effects::EFFECT_ZOOM, Frame(16, 16, [](int, int) { return true; }));
    all.a.Step();
    int lit = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            lit += all.cell(i, j) == CMatrixAnimator::kCellLit ? 1 : 0;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(all.cell(8, 8), CMatrixAnimator::kCellLit);
    // The fully lit picture above cannot tell which pixel the centre cell took, so this one lights
    // (8, 8) alone.
    Preview one(effects::EFFECT_ZOOM, Frame(16, 16, [](int x, int y) { return x == 8 && y == 8; }));
    one.a.Step();
    EXPECT_EQ(one.cell(8, 8), CMatrixAnimator::kCellLit);
}

// The expected zooms are the exact doubles that come from adding 0.1 repeatedly, compared without
// tolerance. The tenth value is 0.9999999999999999, still below 1, so one more step is needed
// before the zoom reaches 1.0 and stays there.
TEST(CMatrixAnimator, ZoomGrowsByTenthsOnceAndStopsAtFullSize) {
    Preview p(effects::EFFECT_ZOOM | effects::EFFECT_SINGLE_CYCLE,
              Frame(16, 16, [](int, int) { return true; }));
    const double sampled[] = {0.1,
                              0.2,
                              0.30000000000000004,
                              0.4,
                              0.5,
                              0.6,
                              0.7,
                              0.7999999999999999,
                              0.8999999999999999,
                              0.9999999999999999,
                              1.0,
                              1.0};
    for (const double zoom : sampled) {
        // The zoom is read before Step because a step samples with the current value and raises it
        // afterwards.
        EXPECT_EQ(p.a.m_dZoom, zoom);
        p.a.Step();
    }
    // Preview sets a horizontal delta of 1, yet a zooming view must stay where it is.
    EXPECT_EQ(p.a.m_nViewX, 0);
}

// A cell that is no longer lit goes from lit to trail on the next step and to unlit on the one
// after. This happens in the grid even without EFFECT_TRAIL, as the flags here are 0; that flag
// only decides how Paint draws a trail cell.
TEST(CMatrixAnimator, ATrailLastsOneStep) {
    Preview p(0, Frame(16, 16, [](int x, int y) { return x == 3 && y == 5; }));
    p.a.Step();
    EXPECT_EQ(p.cell(5, 3), CMatrixAnimator::kCellLit);
    EXPECT_EQ(p.cell(5, 4), CMatrixAnimator::kCellUnlit);
    p.a.SetFrame(nullptr, FALSE); // frees the owned frame; nothing to sample now
    EXPECT_EQ(p.a.m_pSourceBits, nullptr);
    // Step still ages the grid when there is no source: no cell is lit anew, and the old states
    // move on.
    p.a.Step();
    EXPECT_EQ(p.cell(5, 3), CMatrixAnimator::kCellTrail);
    p.a.Step();
    EXPECT_EQ(p.cell(5, 3), CMatrixAnimator::kCellUnlit);
}

// A 160-pixel strip has 160 - 16 + 1 = 145 scroll positions, 0 to 144, and ten flip positions 16
// apart. Without the single cycle flag the view returns to 0 after 144; with it, the view stays at
// 144. Flip moves a whole frame even though the delta is 1.
TEST(CMatrixAnimator, ScrollAndFlipRunOverAStrip) {
    struct Case {
        const char* name;
        platform::DWORD flags;
        int width;
        std::function<int(int step)> view; // view x sampled on step n (from 0)
    } cases[] = {
        {"scroll", effects::EFFECT_SCROLL, 160, [](int n) { return n % 145; }},
        {"scroll, single cycle", effects::EFFECT_SCROLL | effects::EFFECT_SINGLE_CYCLE, 160,
         [](int n) { return n < 144 ? n : 144; }},
        {"flip", effects::EFFECT_FLIP, 160, [](int n) { return 16 * (n % 10); }},
        {"flip, single cycle", effects::EFFECT_FLIP | effects::EFFECT_SINGLE_CYCLE, 160,
         [](int n) { return n < 9 ? 16 * n : 144; }},
        {"flip over one frame", effects::EFFECT_FLIP, 16, [](int) { return 0; }},
    };
    for (const Case& c : cases) {
        Preview p(c.flags, Frame(c.width, 16, StripLit), 1, 0);
        const int width = c.width;
        const Lit lit = [width](int x, int y) { return x < width && StripLit(x, y); };
        // 320 steps pass through more than two full scroll cycles of 145, so the wrap is seen
        // twice, and a single cycle is seen to hold its end.
        for (int n = 0; n < 320; ++n) {
            // The position is checked before Step because the step samples at this view and only
            // then moves it.
            ASSERT_EQ(p.a.m_nViewX, c.view(n)) << c.name << " step " << n;
            p.a.Step();
            ExpectCellsShowView(p, c.view(n), 0, lit, n);
            // The helper's ASSERT returns only from the helper; without this check the loop would
            // go on and repeat the failure for the remaining steps.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A picture 20 rows high leaves 20 - 16 + 1 = 5 vertical positions, 0 to 4, after which the view
// starts again at 0. The picture is blank because only the position matters here.
TEST(CMatrixAnimator, ScrollWrapsVerticallyWhateverSingleCycleSays) {
    Preview p(effects::EFFECT_SCROLL | effects::EFFECT_SINGLE_CYCLE,
              Frame(16, 20, [](int, int) { return false; }), 0, 1);
    std::vector<int> views;
    for (int n = 0; n < 7; ++n) {
        views.push_back(p.a.m_nViewY);
        p.a.Step();
    }
    EXPECT_EQ(views, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
}

// In this style Step moves the view and Paint copies the picture from there, so the first window
// painted is at 16, not 0. At 160 the window is past the strip and Paint draws nothing, which
// leaves the window from 144 on screen. Looping returns to 0 on step 11; a single cycle stays at
// 160.
TEST(CMatrixAnimator, BitmapStyleMovesAWindowOverTheStrip) {
    const Lit lit = StripLit;
    for (const bool single : {false, true}) {
        const platform::DWORD flags =
            effects::EFFECT_BITMAP | (single ? effects::EFFECT_SINGLE_CYCLE : 0);
        Preview p(flags, Frame(160, 16, lit), 16, 0);
        // The cell size serves as the window size in this style. A 16 by 16 window at (2, 3) on a
        // 20 by 20 surface leaves a border on each side, where any stray pixel would show.
        p.a.m_nCellWidth = 16;
        p.a.m_nCellHeight = 16;
        p.a.m_nOriginX = 2;
        p.a.m_nOriginY = 3;
        QImage s = Surface(20, 20);
        platform::DeviceContext dc(platform::PixelsOf(s));
        int shown = -1; // the window on screen
        for (int n = 1; n <= 14; ++n) {
            p.a.Step();
            const int expected = single ? (n <= 10 ? 16 * n : 160) : 16 * (n % 11);
            ASSERT_EQ(p.a.m_nViewX, expected) << "single " << single << " step " << n;
            p.a.Paint(dc);
            // Only a window inside the strip replaces what is on screen. Step 1 always sets this,
            // so the initial -1 is never used as a position.
            if (expected < 160)
                shown = expected;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    const bool inside = x >= 2 && x < 18 && y >= 3 && y < 19;
                    const std::uint32_t want = !inside                     ? 0x123456u
                                               : lit(shown + x - 2, y - 3) ? 0xFFFFFFu
                                                                           : 0u;
                    ASSERT_EQ(Rgb(s, x, y), want) << "step " << n << " at " << x << "," << y;
                }
        }
        EXPECT_EQ(p.cell(0, 0), CMatrixAnimator::kCellUnlit) << "the grid is not sampled";
        EXPECT_EQ(p.a.m_nStepCount, 0u);
    }
}

// The code block is read as a one-bit picture of 1024 by 64 pixels, 1024 / 8 = 128 bytes a row,
// with the bottom row stored first.
TEST(CMatrixAnimator, MemoryStyleSamplesTheProgramsCode) {
    CMatrixAnimator a;
    a.Reset();
    a.AllocGrid();
    const platform::BYTE* code = platform::ProgramCodeBlock();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(a.m_pSourceBits, code);
    EXPECT_EQ(a.m_nSourceWidth, 1024);
    EXPECT_EQ(a.m_nSourceHeight, 64);
    EXPECT_EQ(a.m_nSourceStride, 128);
    // Pixel (0, 0) is the top bit of the first byte of the last row stored.
    EXPECT_EQ(a.SamplePixel(0, 0, 0, 0), (code[63 * 128] >> 7) & 1);
    for (int n = 0; n < 3; ++n) {
        const int view = a.m_nViewX;
        a.Step();
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                const int x = view + j;
                // Row i from the top is stored as row 63 - i, and the leftmost pixel of a byte is
                // its top bit. For x = 10 and i = 2 this reads bit 5 of byte 61 * 128 + 1.
                const bool bit = (code[(63 - i) * 128 + x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(a.m_pCells[i * 16 + j] == CMatrixAnimator::kCellLit, bit)
                    << i << "," << j;
            }
        EXPECT_EQ(a.m_nViewX, view + 1) << "moves one pixel right per step";
    }
}

// The step count runs from 1 to 20 with the deltas untouched; the 21st step draws both deltas anew
// and sets the count back to 0. Each delta must come out as -1 or 1, never 0, so the view keeps
// moving on both axes.
TEST(CMatrixAnimator, MemoryStyleDrawsNewDeltasEvery21Steps) {
    CMatrixAnimator a;
    a.Reset();
    a.AllocGrid();
    // Several rounds show that the count starts again properly, and the deltas are set back to 7
    // each time so that a missed draw cannot pass for a drawn value.
    for (int round = 0; round < 5; ++round) {
        a.m_nDeltaX = 7; // not a value the random draw can give
        a.m_nDeltaY = 7;
        for (int n = 1; n <= 20; ++n) {
            a.Step();
            ASSERT_EQ(a.m_nStepCount, platform::UINT(n));
            ASSERT_EQ(a.m_nDeltaX, 7) << "round " << round << " step " << n;
        }
        a.Step();
        EXPECT_EQ(a.m_nStepCount, 0u);
        EXPECT_TRUE(a.m_nDeltaX == -1 || a.m_nDeltaX == 1) << a.m_nDeltaX;
        EXPECT_TRUE(a.m_nDeltaY == -1 || a.m_nDeltaY == 1) << a.m_nDeltaY;
    }
}

TEST(CMatrixAnimator, PointsOutsideThePictureWrapAroundIt) {
    // Lit at (0, 0) and (2, 5) only.
    Preview p(0,
              Frame(16, 16, [](int x, int y) { return (x == 0 && y == 0) || (x == 2 && y == 5); }));
    // Negative points need a remainder that is never negative, which C++'s % alone does not give.
    // With a 16 by 16 picture, -14 must become 2, -11 must become 5, and -107 = -7 * 16 + 5 must
    // also become 5. INT_MAX becomes 15, which is unlit in row 3.
    const struct {
        int x, y, sample;
    } points[] = {
        {2, 5, 1},
        {18, 5, 1},
        {-14, 5, 1},
        {2, 21, 1},
        {2, -11, 1},
        {16002, -107, 1},
        {3, 5, 0},
        {18, 6, 0},
        {-1, 0, 0},
        {16, 16, 1},
        {INT_MIN, INT_MIN, 1}, // both multiples of 16
        {INT_MAX, 3, 0},
        {-16, -32, 1},
    };
    for (const auto& pt : points)
        EXPECT_EQ(p.a.SamplePixel(pt.x, pt.y, 0, 0), pt.sample) << pt.x << "," << pt.y;
    // Zooms whose mapping leaves 32 bits (0, tiny) map nowhere rather than
    // overflowing; a negative one mirrors the view, a huge one shows its
    // centre pixel everywhere.
    Preview full(effects::EFFECT_ZOOM, Frame(16, 16, [](int, int) { return true; }));
    const struct {
        double zoom;
        int sample;
    } zooms[] = {{0.0, 0}, {-0.0, 0}, {1e-300, 0}, {-1.0, 1}, {1e300, 1}};
    // Cell 3 lies 5 before the centre. At zoom -1 that gives 8 + 5 = 13, inside the view and lit.
    // At 1e300 the offset shrinks to nothing and the centre pixel 8 is read. At 0 and 1e-300 the
    // quotient is infinite or far beyond an int, so it has to be rejected before conversion.
    for (const auto& z : zooms) {
        full.a.m_dZoom = z.zoom;
        EXPECT_EQ(full.a.SamplePixel(3, 3, 3, 3), z.sample) << z.zoom;
    }
    // This picture is used again because only two of its pixels are lit, so a result of 1 proves
    // that (18, 21) was taken to (2, 5).
    p.a.m_dwFlags = effects::EFFECT_ZOOM;
    p.a.m_dZoom = 1.0;
    EXPECT_EQ(p.a.SamplePixel(18, 21, 3, 3), 1) << "a full-size zoom wraps too";

    // The view driven far to the left, across the wrap of 32 bits, in
    // Memory style: the cells show the code picture at the view modulo
    // 1024 by 64, as a view there would.
    CMatrixAnimator m;
    m.Reset();
    m.AllocGrid();
    m.m_nViewX = INT_MIN + 3; // INT_MIN is a multiple of 1024
    // -50 + 64 = 14, the row where the second animator's view starts.
    m.m_nViewY = -50;
    CMatrixAnimator near;
    near.Reset();
    near.AllocGrid();
    near.m_nViewX = 3;
    near.m_nViewY = 14;
    m.Step();
    near.Step();
    int lit = 0;
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(m.m_pCells[c], near.m_pCells[c]) << "cell " << c;
        // Counting lit cells guards the comparison: two blank grids would also be equal.
        lit += m.m_pCells[c] == CMatrixAnimator::kCellLit ? 1 : 0;
    }
    EXPECT_GT(lit, 0) << "the code picture has lit pixels there";
    // The first step left the view at INT_MIN + 4, so the fifth step with these deltas has to
    // cross the 32-bit boundary, well before the next random draw changes the direction.
    m.m_nDeltaX = -1;
    m.m_nDeltaY = -1;
    // Many steps of random wandering, with paints.
    Cells cells;
    QImage s = Surface(120, 120);
    platform::DeviceContext dc(platform::PixelsOf(s));
    for (int n = 0; n < 5000; ++n) {
        m.Step();
        m.Paint(dc);
    }
    // The display starts at (20, 20) by default and covers 16 cells of 5 pixels, up to 100, so the
    // corner must keep the surface's fill colour.
    EXPECT_EQ(Rgb(s, 0, 0), 0x123456u) << "nothing painted outside the display";
}

TEST(CMatrixAnimator, PaintsEachCellWithItsPictureAndLeavesTheGaps) {
    for (const bool trailFlag : {false, true}) {
        Cells cells;
        // Lit on step 1: column 0 and the diagonal; on step 2 the diagonal only,
        // so column 0 (but its diagonal cell) turns to trail.
        bool first = true;
        const Lit lit = [&first](int x, int y) { return x == y || (first && x == 0); };
        Preview p(trailFlag ? effects::EFFECT_TRAIL : 0,
                  Frame(16, 16, [](int x, int y) { return x == y || x == 0; }));
        p.a.Step();
        // The second frame keeps the diagonal and drops the rest of column 0. After the next step
        // the grid holds lit, trail and unlit cells at the same time.
        p.a.SetFrame(Frame(16, 16, [](int x, int y) { return x == y; }), TRUE);
        first = false;
        p.a.Step();
        // Cells spaced 7 pixels apart with 5 by 5 pictures leave gaps of 2 pixels to the right and
        // below. Paint must leave those gaps in the surface's own colour.
        p.a.m_nCellWidth = 7;
        p.a.m_nCellHeight = 7;
        p.a.m_nOriginX = 4;
        p.a.m_nOriginY = 6;
        QImage s = Surface(4 + 7 * 16 + 3, 6 + 7 * 16 + 3);
        platform::DeviceContext dc(platform::PixelsOf(s));
        p.a.Paint(dc);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                const platform::BYTE cell = p.cell(i, j);
                ASSERT_EQ(cell, lit(j, i) ? 2 : (j == 0 ? 1 : 0)) << i << "," << j;
                // The grid holds the trail state with or without the flag. Without EFFECT_TRAIL,
                // Paint draws such a cell with the unlit picture.
                const auto& pixels =
                    cell == 2 ? kCellLit : (cell == 1 && trailFlag ? kCellTrail : kCellUnlit);
                for (int dy = 0; dy < 7; ++dy)
                    for (int dx = 0; dx < 7; ++dx) {
                        const std::uint32_t want = dx < 5 && dy < 5 ? pixels[dy][dx] : 0x123456u;
                        ASSERT_EQ(Rgb(s, 4 + 7 * j + dx, 6 + 7 * i + dy), want)
                            << "trail " << trailFlag << " cell " << i << "," << j << " +" << dx
                            << "," << dy;
                    }
            }
        // A fixed colour at the centre of cell (3, 3), on the lit diagonal, does not depend on the
        // pixel tables used for the other checks.
        EXPECT_EQ(Rgb(s, 4 + 7 * 3 + 2, 6 + 7 * 3 + 2), 0xFCD000u) << "the lit dot's centre";
    }
}

TEST(CMatrixAnimator, MissingCellPicturesLeaveTheirCellsUndrawn) {
    Cells cells(/*withTrail=*/false, /*withUnlit=*/false);
    Preview p(effects::EFFECT_TRAIL, Frame(16, 16, [](int x, int y) { return x == 0 && y == 0; }));
    p.a.Step();
    p.a.SetFrame(Frame(16, 16, [](int x, int y) { return x == 1 && y == 0; }), TRUE);
    p.a.Step(); // (0, 0) trail, (0, 1) lit, the rest unlit
    QImage s = Surface(120, 120);
    platform::DeviceContext dc(platform::PixelsOf(s));
    p.a.Paint(dc);
    // With the default origin of 20 and cells of 5 pixels, the centre of column c is at 20 + 5 * c
    // + 2: 27 for the lit cell, 22 for the trail cell and 32 for an unlit one.
    EXPECT_EQ(Rgb(s, 20 + 5 + 2, 20 + 2), 0xFCD000u) << "lit cell drawn";
    EXPECT_EQ(Rgb(s, 20 + 2, 20 + 2), 0x123456u) << "trail cell without trail or unlit picture";
    EXPECT_EQ(Rgb(s, 20 + 10 + 2, 20 + 2), 0x123456u) << "unlit cell";
}

// Live block counts show who frees what. Replacing an owned frame frees it, while replacing a
// borrowed one leaves it to the caller. The inner scope makes the destructor run before the last
// count.
TEST(CMatrixAnimator, FrameOwnershipDecidesWhoFrees) {
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    {
        CMatrixAnimator a;
        a.Reset();
        platform::HGLOBAL borrowed = Frame(16, 16, [](int, int) { return true; });
        a.SetFrame(Frame(16, 16, [](int, int) { return true; }), TRUE);
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks + 2);
        a.SetFrame(borrowed, FALSE); // frees the owned one
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks + 1);
        a.SetFrame(Frame(32, 16, [](int, int) { return false; }), TRUE); // keeps the borrowed
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks + 2);
        EXPECT_EQ(a.m_nSourceWidth, 32);
        EXPECT_EQ(a.m_nSourceStride, 4);
        platform::GlobalUnlock(borrowed);
        platform::GlobalFree(borrowed);
    } // the destructor frees the owned frame
    EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
}

TEST(CMatrixAnimator, FramesWhoseRowsDoNotFitTheirBlockAreNotSampled) {
    Bytes packed = PackDib(Picture{});
    // One byte less makes the last stored row end beyond the block, so accepting this frame would
    // mean reading past its end.
    packed.resize(packed.size() - 1);
    Bytes topDown = PackDib(Picture{});
    // Byte 8 of the bitmap header holds the height, and a negative height marks rows stored from
    // the top down.
    PutDword(topDown, 8, std::uint32_t(-16));
    for (const Bytes& bytes : {packed, topDown}) {
        CMatrixAnimator a;
        a.Reset();
        // Clearing the flags leaves the Memory style that Reset sets up, so the rejected frame is
        // the only possible source.
        a.m_dwFlags = 0;
        a.SetFrame(Block(bytes), TRUE);
        EXPECT_EQ(a.m_pSourceBits, nullptr);
        a.AllocGrid();
        a.Step();
        EXPECT_EQ(a.m_pCells[0], CMatrixAnimator::kCellUnlit);
    }
}

TEST(CMatrixAnimator, TheBuiltInCellPicturesMatchTheirPixelTables) {
    const struct {
        unsigned id;
        // A pointer to rows of five lets one array refer to each of the 5 by 5 pixel tables.
        const std::uint32_t (*pixels)[5];
    } cells[] = {{132, kCellLit}, {131, kCellTrail}, {133, kCellUnlit}};
    for (const auto& c : cells) {
        platform::HGLOBAL h =
            platform::LoadResource(platform::FindResource(platform::RT_BITMAP, c.id));
        ASSERT_NE(h, nullptr) << c.id;
        // The surface is one pixel larger on each side than the 5 by 5 picture drawn at (1, 1).
        QImage s = Surface(7, 7);
        platform::DeviceContext dc(platform::PixelsOf(s));
        EXPECT_EQ(dib::DibDrawAt(dc, 1, 1, 5, 5, h), 5) << c.id;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(Rgb(s, 1 + x, 1 + y), c.pixels[y][x]) << c.id << " " << x << "," << y;
        dib::DibFree(h); // a resource: left alone
        // The handle must still lock after DibFree, which shows that the resource's block was not
        // released.
        EXPECT_NE(platform::GlobalLock(h), nullptr) << c.id;
    }
}

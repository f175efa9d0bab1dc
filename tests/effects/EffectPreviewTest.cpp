// The editor's preview: where it stands, what its ticks paint for the Zoom,
// Flip and Bitmap effects and for each kind of File text, how Refresh and
// the window's end handle the timer; and an edited effect reaching the next
// style file.
#include "EffectPreviewFixture.h"
#include "StyleReadback.h"
#include "platform/ui/QtBackEnd.h"
#include "stylefile/StyleCompiler.h"
#include "support/PictureFiles.h"

#include <climits>
#include <vector>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;
using effectstest::kLitCentre;
using effectstest::kUnlitCentre;
using effectstest::OneBitBmp;
using effectstest::Preview;

namespace {

// Which of the 16 by 16 cells show the lit dot; row by row, '#' lit, '.'
// unlit, '?' anything else.
std::string CellMap(CDialog& d) {
    std::string map;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const std::uint32_t p = effectstest::CellCentre(d, r, c);
            map += p == kLitCentre ? '#' : (p == kUnlitCentre ? '.' : '?');
        }
        map += '\n';
    }
    return map;
}

// The map whose cell (row, col) is lit when `lit(row, col)`.
std::string MapOf(const std::function<bool(int, int)>& lit) {
    std::string map;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c)
            map += lit(r, c) ? '#' : '.';
        map += '\n';
    }
    return map;
}

bool All(int, int) {
    return true;
}
bool None(int, int) {
    return false;
}

} // namespace

TEST_F(EffectDialogTest, PreviewFillsTheFreeAreaAndKeepsClearOfEveryControl) {
    RunEditor(0, [&](CEffectDlg& d) {
        const QPoint corner = platform::ToQRect(d.MapDialogRect(212, 52, 0, 0)).topLeft();
        const RECT client = d.GetClientRect();
        EXPECT_EQ(d.m_rcPreview.left, corner.x());
        EXPECT_EQ(d.m_rcPreview.top, corner.y());
        EXPECT_EQ(d.m_rcPreview.right, client.right);
        EXPECT_EQ(d.m_rcPreview.bottom, client.bottom);
        // The animator paints into the widget, from its top-left corner.
        EXPECT_EQ(d.m_animator.m_nOriginX, 0);
        EXPECT_EQ(d.m_animator.m_nOriginY, 0);
        PreviewWidget* preview = Preview(d);
        ASSERT_NE(preview, nullptr);
        const QRect area(corner, QPoint(client.right - 1, client.bottom - 1));
        EXPECT_EQ(preview->geometry(), area);
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(preview->Surface().size(), area.size());
        // Right of the "Style" and "Animation" boxes, below "Interval:".
        EXPECT_GT(area.left(), platform::ToQRect(d.MapDialogRect(7, 77, 198, 32)).right());
        EXPECT_GT(area.top(), platform::ToWidget(d.GetDlgItem(1023))->geometry().bottom());
        // What shows of it never covers a control: "Refresh" and the
        // picture note stand inside the area, in front of it.
        const QRegion shown =
            preview->mask().isEmpty() ? QRegion(preview->rect()) : preview->mask();
        int others = 0;
        int inside = 0;
        for (QWidget* w :
             platform::ToWidget(d.Window())->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == preview || !w->isVisible())
                continue;
            ++others;
            inside += w->geometry().intersects(area) ? 1 : 0;
            EXPECT_FALSE(shown.intersects(w->geometry().translated(-area.topLeft())))
                << w->metaObject()->className();
        }
        EXPECT_EQ(others, 25) << "the template's 24 controls and the browse button";
        EXPECT_EQ(inside, 2) << "Refresh and the picture note";
        std::printf("free area at (212, 52) dialog units = (%d, %d) pixels, %d x %d, base units "
                    "%d x %d\n",
                    area.left(), area.top(), area.width(), area.height(), d.BaseUnits().x,
                    d.BaseUnits().y);
    });
}

TEST_F(EffectDialogTest, ZoomPreviewGrowsFromTheCentreCell) {
    const std::string checker = file("checker.bmp", OneBitBmp(16, 16, All));
    RunEditor(0, [&](CEffectDlg& d) {
        Type(d, 1012, checker);
        Click(d, 1024);
        const QRgb untouched = Preview(d)->Surface().pixel(2, 2);
        EXPECT_NE(untouched & 0xFFFFFF, kUnlitCentre) << "nothing is drawn before the first tick";
        // Zoom 0.1 shows only cell (8, 8); zoom 0.5 rows and columns 4 to
        // 11; from the tenth tick on the whole picture.
        const struct {
            int ticks;
            std::function<bool(int, int)> lit;
        } steps[] = {{1, [](int r, int c) { return r == 8 && c == 8; }},
                     {4, [](int r, int c) { return r >= 4 && r <= 11 && c >= 4 && c <= 11; }},
                     {5, All}};
        for (const auto& s : steps) {
            Tick(d, s.ticks);
            EXPECT_EQ(CellMap(d), MapOf(s.lit)) << "after " << s.ticks << " more";
        }
    });
}

TEST_F(EffectDialogTest, FlipPreviewAlternatesTheFramesOfAStrip) {
    // Frame 0 all lit, frame 1 all dark; PROBLEM flips by default.
    const std::string strip =
        file("strip.bmp", OneBitBmp(32, 16, [](int x, int) { return x < 16; }));
    RunEditor(2, [&](CEffectDlg& d) {
        Type(d, 1012, strip);
        Click(d, 1024);
        for (int tick = 1; tick <= 4; ++tick) {
            Tick(d, 1);
            EXPECT_EQ(CellMap(d), MapOf(tick % 2 == 1 ? All : None)) << tick;
        }
    });
}

TEST_F(EffectDialogTest, BitmapPreviewCopiesAWindowOfThePicture) {
    // Colour index 1 red (frame 0), index 0 blue (frame 1).
    const std::string strip =
        file("red-blue.bmp", OneBitBmp(
                                 32, 16, [](int x, int) { return x < 16; }, 0x0000FF, 0xFF0000));
    RunEditor(7, [&](CEffectDlg& d) {
        Click(d, 1017);
        Type(d, 1012, strip);
        Type(d, 1013, "16");
        Type(d, 1027, "16");
        Type(d, 1028, "16");
        Click(d, 1024);
        const QImage& s = Preview(d)->Surface();
        const QRgb background = s.pixel(40, 40);
        // Each step moves the window first: 16 (blue), 32 (beyond the
        // picture: nothing drawn, blue stays), then back to 0 (red).
        const std::uint32_t expected[] = {0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF};
        for (std::uint32_t colour : expected) {
            Tick(d, 1);
            EXPECT_EQ(s.pixel(0, 0) & 0xFFFFFF, colour);
            EXPECT_EQ(s.pixel(15, 15) & 0xFFFFFF, colour);
            EXPECT_EQ(s.pixel(16, 16), background) << "only the 16 by 16 window is drawn";
        }
    });
    EXPECT_EQ(EffectTable.flags[7], EFFECT_BITMAP | EFFECT_ZOOM);
}

TEST_F(EffectDialogTest, FileTextChoosesThePreviewPicture) {
    // A checkerboard of 2 by 2 squares, shown by ROOM's Zoom once it has
    // reached full size.
    auto pattern = [](int x, int y) { return ((x / 2) + (y / 2)) % 2 == 0; };
    const std::string own = file("own.bmp", OneBitBmp(16, 16, pattern));
    const std::string notBmp = file("text.bmp", "just text");
    // The same pattern drawn as a PNG, white on black: shown as the compile
    // will convert it.
    picturetest::PngShape png;
    png.width = png.height = 16;
    png.kind = picturetest::PngKind::Rgb;
    png.pixel = [&](int x, int y) { return pattern(x, y) ? 0xFFFFFFFFu : 0xFF000000u; };
    const picturetest::Bytes pngBytes = picturetest::PngFile(png);
    const std::string drawn = file("own.png", std::string(pngBytes.begin(), pngBytes.end()));
    struct Case {
        std::string text;
        bool builtIn;    // the row's picture, not owned
        bool ownPicture; // a loaded picture, owned by the animator
        std::string cells;
    };
    const std::vector<Case> cases = {
        {"", false, false, MapOf(None)},
        {"(standard)", false, false, MapOf(None)},
        {" (Standard)", false, false, MapOf(None)},
        {notBmp, false, false, MapOf(None)},
        {own, false, true, MapOf([&](int r, int c) { return pattern(c, r); })},
        {drawn, false, true, MapOf([&](int r, int c) { return pattern(c, r); })},
        {"(Standard)", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("File \"" + c.text + "\"");
        RunEditor(0, [&](CEffectDlg& d) {
            Type(d, 1012, c.text);
            Click(d, 1024);
            if (c.builtIn)
                EXPECT_EQ(d.m_animator.m_hFrame, EffectTable.previewDib[0]);
            else
                EXPECT_EQ(d.m_animator.m_hFrame != nullptr, c.ownPicture);
            if (d.m_animator.m_hFrame != nullptr) {
                EXPECT_EQ(d.m_animator.m_bOwnFrame != 0, c.ownPicture);
            }
            Tick(d, 11);
            const std::string cells = CellMap(d);
            if (c.builtIn) {
                EXPECT_NE(cells.find('#'), std::string::npos) << cells;
                EXPECT_NE(cells.find('.'), std::string::npos) << cells;
                EXPECT_EQ(cells.find('?'), std::string::npos) << cells;
            } else {
                EXPECT_EQ(cells, c.cells);
            }
        });
        ASSERT_NE(EffectTable.fileName[0], nullptr);
        EXPECT_EQ(std::string(EffectTable.fileName[0]), c.text);
    }
    EXPECT_TRUE(host.messages.empty()) << "a picture that does not load is not reported";
}

TEST_F(EffectDialogTest, RefreshRestartsTheTimerAndTheEndStopsIt) {
    CEffectDlg dlg;
    dlg.m_nEffect = 4;
    EXPECT_EQ(dlg.m_rcPreview.left, INT_MAX);
    EXPECT_EQ(dlg.m_nTimer, 0u);
    host.QueueModal([&](CDialog& base) {
        auto& d = static_cast<CEffectDlg&>(base);
        EXPECT_EQ(d.m_nTimer, CEffectDlg::PREVIEW_TIMER_ID);
        EXPECT_EQ(host.TimerInterval(d, 1234), 100u);
        Tick(d, 3);
        EXPECT_EQ(d.m_animator.m_nStepCount, 3u) << "three ticks since start-up's Refresh";
        const QImage before = Preview(d)->Surface().copy();
        d.OnTimer(999); // not the preview's
        EXPECT_EQ(d.m_animator.m_nStepCount, 3u);

        Type(d, 1023, "40");
        Click(d, 1024);
        EXPECT_EQ(host.TimerInterval(d, 1234), 40u);
        EXPECT_EQ(d.m_animator.m_nStepCount, 0u);
        EXPECT_EQ(d.m_animator.m_dZoom, 0.1);
        QImage cleared = before;
        cleared.fill(Preview(d)->palette().color(Preview(d)->backgroundRole()));
        EXPECT_NE(before, cleared);
        EXPECT_EQ(Preview(d)->Surface(), cleared) << "Refresh clears the area, draws nothing";
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_nTimer, 0u);
    EXPECT_FALSE(host.TimerRunning(dlg, 1234));
    EXPECT_EQ(EffectTable.interval[4], 40u);
}

TEST_F(EffectDialogTest, AnEditedEffectReachesTheNextStyleFile) {
    const std::string picture = OneBitBmp(32, 16, [](int x, int y) { return x == y; });
    const std::string path = file("frames.bmp", picture);
    RunEditor(0, [&](CEffectDlg& d) {
        Click(d, 1020); // Scroll
        Type(d, 1012, path);
        Type(d, 1013, "-2");
        Type(d, 1015, "3");
        Type(d, 1023, "250");
        Type(d, 1027, "7");
        Type(d, 1028, "6");
        Click(d, 1026); // Single Cycle on
        Click(d, 1024);
        Click(d, IDOK);
    });
    const std::string output = dir() + "/edited.style";
    const auto result =
        stylefile::CompileStyle(stylefile::StyleFields{}, effects::EffectTableRows(), output);
    ASSERT_EQ(result.outcome, stylefile::CompileOutcome::Success) << result.reason;
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output, &error);
    ASSERT_FALSE(elements.empty()) << error;
    ASSERT_EQ(elements.count("ROOM/Info"), 1u);
    EXPECT_EQ(elements.at("ROOM/Info").bytes, "33,-2,3,250,7,6");
    ASSERT_EQ(elements.count("ROOM/Bitmap"), 1u);
    EXPECT_EQ(elements.at("ROOM/Bitmap").bytes, picture);
    ASSERT_EQ(elements.count("ENDAPP/Info"), 1u);
    EXPECT_EQ(elements.at("ENDAPP/Info").bytes, "34,1,0,100,5,5");
}

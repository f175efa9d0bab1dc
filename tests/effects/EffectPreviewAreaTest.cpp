// The editor's preview at any cell size and window width: every cell and
// Bitmap pixel that fits in the free area shows, the rest is clipped at its
// edge, huge sizes paint only what shows; and the note that names a File
// picture that cannot be used.
#include "EffectPreviewFixture.h"
#include "platform/ui/QtBackEnd.h"

#include <QCoreApplication>
#include <QLabel>
#include <string>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;
using effectstest::OneBitBmp;
using effectstest::Preview;

namespace {

std::uint32_t At(const QImage& s, int x, int y) {
    return s.pixel(x, y) & 0xFFFFFF;
}

// The File picture of a Bitmap window test: 464 by 16 pixels, red where
// (x / 8 + y) is even, blue elsewhere, so each pixel's column shows.
bool Red(int x, int y) {
    return (x / 8 + y) % 2 == 0;
}

} // namespace

TEST_F(EffectDialogTest, EveryCellThatFitsShowsAtAnyCellSize) {
    const std::string lit = file("lit.bmp", OneBitBmp(16, 16, [](int, int) { return true; }));
    const struct { int width, height; } sizes[] = {{1, 1}, {3, 4}, {5, 5}, {7, 7}, {40, 40}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        RunEditor(0, [&](CEffectDlg& d) {
            Click(d, 1016); // Pin
            Click(d, 1020); // Scroll
            Type(d, 1012, lit);
            Type(d, 1027, std::to_string(size.width));
            Type(d, 1028, std::to_string(size.height));
            Click(d, 1024);
            Tick(d, 1);
            const QImage& s = Preview(d)->Surface();
            // Each cell is the lit dot's top-left min(5, size) pixels at
            // (col * width, row * height); whatever part of the grid lies
            // beyond the surface is clipped.
            int cells = 0;
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < 16; ++col) {
                    const int x0 = col * size.width;
                    const int y0 = row * size.height;
                    if (x0 >= s.width() || y0 >= s.height())
                        continue;
                    ++cells;
                    for (int y = 0; y < std::min(5, size.height) && y0 + y < s.height(); ++y)
                        for (int x = 0; x < std::min(5, size.width) && x0 + x < s.width(); ++x)
                            ASSERT_EQ(At(s, x0 + x, y0 + y), dibtest::kCellLit[y][x])
                                << "cell " << row << "," << col << " pixel " << x << "," << y;
                }
            if (size.width * 16 <= s.width() && size.height * 16 <= s.height()) {
                EXPECT_EQ(cells, 256) << "the whole grid fits";
            } else {
                EXPECT_LT(cells, 256);
            }
            if (size.width > 5) { // the gap between two dots keeps the background
                EXPECT_EQ(At(s, 5, 0), At(s, s.width() - 1, s.height() - 1));
            }
        });
    }
}

TEST_F(EffectDialogTest, RefreshAndAWholeRepaintLeaveNothingOfAnEarlierGrid) {
    // 5 x 5 cells, then 40 x 40: the old grid's dot at column 1 (x 5 to 9)
    // lies in the gap between two new dots and must not stay on screen.
    const std::string lit = file("lit.bmp", OneBitBmp(16, 16, [](int, int) { return true; }));
    RunEditor(0, [&](CEffectDlg& d) {
        Click(d, 1020); // Scroll: every dot lit from the first tick
        Type(d, 1012, lit);
        Click(d, 1024);
        Tick(d, 2);
        PreviewWidget* preview = Preview(d);
        const QImage& s = preview->Surface();
        const std::uint32_t background = At(s, s.width() - 1, s.height() - 1);
        ASSERT_EQ(At(s, 5, 0), dibtest::kCellLit[0][0]) << "the 5 x 5 grid's second dot";
        Type(d, 1027, "40");
        Type(d, 1028, "40");
        Click(d, 1024);
        EXPECT_EQ(At(s, 5, 0), background) << "Refresh clears the area";
        Tick(d, 2);
        EXPECT_EQ(At(s, 0, 0), dibtest::kCellLit[0][0]);
        EXPECT_EQ(At(s, 40, 0), dibtest::kCellLit[0][0]);
        EXPECT_EQ(At(s, 5, 0), background) << "a tick paints the new grid only";

        // Back to 5 x 5 cells behind the editor's back (no Refresh): the
        // ticks paint the small grid over the large one's dots, and a
        // repaint of the whole area clears what the grid no longer covers.
        d.m_animator.m_nCellWidth = 5;
        d.m_animator.m_nCellHeight = 5;
        Tick(d, 1);
        ASSERT_EQ(At(s, 120, 0), dibtest::kCellLit[0][0]) << "a dot of the large grid is left";
        QCoreApplication::processEvents(); // the ticks' own repaints
        ASSERT_EQ(At(s, 120, 0), dibtest::kCellLit[0][0]);
        preview->repaint();
        EXPECT_EQ(At(s, 120, 0), background);
        EXPECT_EQ(At(s, 5, 0), dibtest::kCellLit[0][0]) << "the grid is painted again";
        EXPECT_EQ(At(s, 75, 75), dibtest::kCellLit[0][0]);
    });
}

TEST_F(EffectDialogTest, BitmapWindowsShowUpToTheAreasEdge) {
    const std::string strip = file("wide.bmp", OneBitBmp(464, 16, Red, 0x0000FF, 0xFF0000));
    for (const int window : {160, 464}) {
        SCOPED_TRACE(window);
        RunEditor(6, [&](CEffectDlg& d) {
            Click(d, 1017); // Bitmap
            Type(d, 1012, strip);
            Type(d, 1013, "0");
            Type(d, 1015, "0");
            Type(d, 1027, std::to_string(window));
            Type(d, 1028, "16");
            Click(d, 1024);
            const QImage& s = Preview(d)->Surface();
            const std::uint32_t background = At(s, 0, 20);
            Tick(d, 1);
            ASSERT_GE(s.width(), 160) << "a 160-pixel window fits the free area";
            const int shown = std::min(window, s.width());
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < shown; ++x)
                    ASSERT_EQ(At(s, x, y), Red(x, y) ? 0xFF0000u : 0x0000FFu) << x << "," << y;
            if (window < s.width()) {
                EXPECT_EQ(At(s, window, 0), background) << "nothing right of the window";
            }
            EXPECT_EQ(At(s, 0, 16), background) << "nothing below the window";
        });
    }
}

TEST_F(EffectDialogTest, HugeCellSizesPaintOnlyWhatShows) {
    // Width and Height 2000000000: a tick copies the visible pixels only
    // (it used to walk every requested row), in both the grid and the
    // Bitmap style.
    const std::string strip = file("wide.bmp", OneBitBmp(464, 16, Red, 0x0000FF, 0xFF0000));
    for (const int style : {1016, 1017}) {
        SCOPED_TRACE(style == 1016 ? "Pin" : "Bitmap");
        RunEditor(6, [&](CEffectDlg& d) {
            Click(d, style);
            Type(d, 1012, strip);
            Type(d, 1013, "0");
            Type(d, 1027, "2000000000");
            Type(d, 1028, "2000000000");
            Click(d, 1024);
            EXPECT_EQ(d.m_animator.m_nCellWidth, 2000000000);
            Tick(d, 3);
            const QImage& s = Preview(d)->Surface();
            if (style == 1017) {
                EXPECT_EQ(At(s, 0, 0), 0xFF0000u);
                EXPECT_EQ(At(s, 8, 0), 0x0000FFu);
                EXPECT_EQ(At(s, 0, 16), At(s, 0, 17)) << "the picture's 16 rows, no more";
            } else {
                EXPECT_EQ(At(s, 0, 0), dibtest::kCellLit[0][0]) << "cell (0, 0) only";
                EXPECT_EQ(At(s, 5, 5), At(s, s.width() - 1, s.height() - 1));
            }
        });
    }
}

TEST_F(EffectDialogTest, APictureThatCannotBeUsedIsNamedWithItsReason) {
    const std::string good = file("good.bmp", OneBitBmp(16, 16, [](int x, int) { return x < 4; }));
    const std::string text = file("notes.bmp", "just text");
    // An RLE8 picture whose first run is longer than its row.
    dibtest::Picture p;
    p.width = 8;
    p.height = 2;
    p.bitCount = 8;
    dibtest::BmpOptions rle;
    rle.compression = 1;
    rle.pixels = {12, 1, 0, 1};
    const dibtest::Bytes bad = dibtest::BmpFileOf(p, rle);
    const std::string overrun = file("overrun.bmp", std::string(bad.begin(), bad.end()));
    // Headers and palette whole, the pixels gone.
    const std::string whole = OneBitBmp(16, 16, [](int x, int) { return x < 4; });
    const std::string cut = file("cut.bmp", whole.substr(0, 62));
    const struct {
        std::string file;
        std::string note;
    } cases[] = {
        {dir() + "/missing.bmp",
         "missing.bmp cannot be used: the file cannot be opened (No such file or directory)."},
        {text, "notes.bmp cannot be used: not a BMP file."},
        {overrun, "overrun.bmp cannot be used: a run-length run past the end of its row."},
        {cut, "cut.bmp cannot be used: the file ends inside its pixels (62 bytes, the pixels end "
              "at byte 124)."},
        {good, ""},
        {"(Standard)", ""},
        {"", ""},
    };
    RunEditor(0, [&](CEffectDlg& d) {
        auto* note =
            qobject_cast<QLabel*>(platform::ToWidget(d.GetDlgItem(CEffectDlg::IDC_PICTURE_NOTE)));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->wordWrap());
        // Near the preview: inside its free area, below "Refresh".
        const QRect area(d.m_rcPreview.left, d.m_rcPreview.top,
                         d.m_rcPreview.right - d.m_rcPreview.left,
                         d.m_rcPreview.bottom - d.m_rcPreview.top);
        EXPECT_TRUE(area.contains(note->geometry()));
        EXPECT_GT(note->geometry().top(),
                  platform::ToWidget(d.GetDlgItem(1024))->geometry().bottom());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            Type(d, 1012, c.file);
            Click(d, 1024);
            EXPECT_EQ(d.GetDlgItemText(CEffectDlg::IDC_PICTURE_NOTE), c.note);
            EXPECT_EQ(d.m_strPictureNote, c.note);
            // Every line of it shows, inside the editor.
            EXPECT_GE(note->height(), note->heightForWidth(note->width()));
            EXPECT_LE(note->geometry().bottom(), platform::ToWidget(d.Window())->height());
            ASSERT_NE(EffectTable.fileName[0], nullptr);
            EXPECT_EQ(std::string(EffectTable.fileName[0]), c.file) << "stored as always";
        }
    });
    EXPECT_TRUE(host.messages.empty()) << "no message box";
}

TEST_F(EffectDialogTest, ALongPictureNoteGrowsTheEditorAndAShortOneGivesTheRoomBack) {
    // A header size that no picture has: the reason is a long sentence, and
    // a long file name makes it longer.
    dibtest::Bytes bytes(64, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    const std::uint32_t header = 762605422;
    for (int k = 0; k < 4; ++k)
        bytes[14 + k] = std::uint8_t(header >> (8 * k));
    const std::string bad =
        file("a-picture-with-a-rather-long-name-bad.bmp", std::string(bytes.begin(), bytes.end()));
    RunEditor(0, [&](CEffectDlg& d) {
        auto* note =
            qobject_cast<QLabel*>(platform::ToWidget(d.GetDlgItem(CEffectDlg::IDC_PICTURE_NOTE)));
        ASSERT_NE(note, nullptr);
        const int height = platform::ToWidget(d.Window())->height();
        const int noteHeight = note->height();
        Type(d, 1012, bad);
        Click(d, 1024);
        ASSERT_GT(d.m_strPictureNote.size(), 80u) << d.m_strPictureNote;
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        EXPECT_GT(note->height(), noteHeight) << "more lines than the template gives";
        EXPECT_GT(platform::ToWidget(d.Window())->height(), height);
        EXPECT_LE(note->geometry().bottom(), platform::ToWidget(d.Window())->height());
        Type(d, 1012, "(Standard)");
        Click(d, 1024);
        EXPECT_EQ(note->height(), noteHeight);
        EXPECT_EQ(platform::ToWidget(d.Window())->height(), height);
    });
}

// The sheet of the sample style: one self-contained page whose pictures are
// the style's own (a toolbar cell sampled against the source file), one
// swatch per colour line, a film strip per clip and the twelve effects.
#include "ToolProcess.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tools::test {
namespace {

const QString kSample = QStringLiteral(TESSALY_SOURCE_DIR "/examples/sample/");

// The images inline in `html` whose title is `title`, decoded.
std::vector<QImage> Images(const QString& html, const QString& title) {
    std::vector<QImage> images;
    const QRegularExpression pattern("<img[^>]*title=\"" + QRegularExpression::escape(title) +
                                     "\"[^>]*src=\"data:image/(png|gif);base64,([^\"]*)\"");
    for (const QRegularExpressionMatch& match : pattern.globalMatch(html))
        images.push_back(QImage::fromData(QByteArray::fromBase64(match.captured(2).toLatin1())));
    return images;
}

TEST(SheetCommandTest, TheSampleSheetHoldsTheStylesOwnPictures) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const ToolRun run = RunTool({"sheet", kSample + "sample.json", "-o", root.filePath("sheet.html")},
                                root.path(), root.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QString html = QString::fromUtf8(ReadBytes(root.filePath("sheet.html")));
    EXPECT_FALSE(html.contains("src=\"http")) << "the page must stand on its own";

    // The toolbar's second cell is the source picture's columns 24 to 47.
    const QImage toolbars(kSample + "toolbars.bmp");
    const std::vector<QImage> cell = Images(html, "Toolbars 2");
    ASSERT_EQ(cell.size(), 1u);
    ASSERT_EQ(cell[0].size(), QSize(24, 72));
    for (const QPoint p : {QPoint(0, 0), QPoint(23, 71), QPoint(11, 36), QPoint(5, 60)})
        EXPECT_EQ(cell[0].pixel(p), toolbars.pixel(p + QPoint(24, 0))) << p.x() << "," << p.y();
    EXPECT_EQ(Images(html, "Toolbars 5").size(), 0u); // 96 pixels: four cells

    const QImage bitmap(kSample + "bitmap.bmp");
    const std::vector<QImage> main = Images(html, "Bitmap");
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(main[0].size(), bitmap.size());
    // The sample's bitmap has 5 bits a channel, which the page widens by
    // repeating the bits (31 -> 255) and Qt by shifting (31 -> 248).
    int far = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb a = main[0].pixel(x, y), b = bitmap.pixel(x, y);
            far += std::abs(qRed(a) - qRed(b)) > 7 || std::abs(qGreen(a) - qGreen(b)) > 7 ||
                   std::abs(qBlue(a) - qBlue(b)) > 7;
        }
    }
    EXPECT_EQ(far, 0);

    QFile colours(kSample + "colors.txt");
    ASSERT_TRUE(colours.open(QIODevice::ReadOnly));
    const int lines = colours.readAll().trimmed().split('\n').size();
    EXPECT_EQ(html.count("class=\"swatch\""), lines);
    EXPECT_GT(Images(html, "LargeAVI").size(), 1u);
    EXPECT_EQ(Images(html, "LargeAVI")[0].size(), QSize(50, 54));
    EXPECT_EQ(html.count("src=\"data:image/gif;base64,"), 12);
}

TEST(SheetCommandTest, ThePictureOfTheSheetStartsWithTheMainBitmap) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const ToolRun run = RunTool({"sheet", kSample + "sample.json", "-o", root.filePath("sheet.png")},
                                root.path(), root.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage page(root.filePath("sheet.png"));
    const QImage bitmap(kSample + "bitmap.bmp");
    ASSERT_GE(page.width(), 8 + bitmap.width());
    // The first row holds the main bitmap at 1:1, 8 pixels in and 24 down.
    for (const QPoint p : {QPoint(0, 0), QPoint(479, 371), QPoint(240, 100), QPoint(30, 300)}) {
        const QRgb a = page.pixel(p + QPoint(8, 24)), b = bitmap.pixel(p);
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 21)
            << p.x() << "," << p.y();
    }
}

TEST(SheetCommandTest, ARefusedRequestWritesNothing) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QStringList cases[] = {{"sheet", kSample + "sample.json"},
                                 {"sheet", kSample + "sample.json", "-o", root.filePath("sheet.txt")},
                                 {"sheet", root.filePath("missing.json"), "-o", root.filePath("a.html")}};
    for (const QStringList& args : cases) {
        const ToolRun run = RunTool(args, root.path(), root.path());
        EXPECT_NE(run.exitCode, 0) << args.join(" ").toStdString();
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(Entries(root.path()), QStringList());
}

} // namespace
} // namespace tools::test

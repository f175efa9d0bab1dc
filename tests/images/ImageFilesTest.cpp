// PNG files and animated GIFs, read back with Qt's own image readers.
#include "images/ImageFiles.h"

#include "platform/ui/ImageSurface.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdlib>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using images::GifAnimation;

namespace {

// A 20 by 12 picture of four colours in bands, with `mark` at (x, y).
QImage Bands(int x = -1, int y = -1, QRgb mark = qRgb(0, 0, 0)) {
    // Bands are 5 columns wide and 3 rows high, and the colour index is their sum modulo 4: pixel
    // (7, 4) is in band 1 + 1 = 2, the dark grey. The default black mark is none of the four
    // colours, so it always changes the picture. A negative x means no mark.
    QImage image(20, 12, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(240, 240, 240), qRgb(252, 208, 0), qRgb(50, 50, 50),
                             qRgb(170, 126, 0)};
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col)
            image.setPixel(col, row, colours[(col / 5 + row / 3) % 4]);
    if (x >= 0)
        image.setPixel(x, y, mark);
    return image;
}

// A 20 by 12 picture of 240 different colours and more: no 256-colour table
// holds it whole.
QImage Gradient() {
    // Red comes from the column and green from the row, both in steps of 12 up to 228, so no two
    // of the 400 pixels share a colour.
    QImage image(20, 20, QImage::Format_RGB32);
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col)
            image.setPixel(col, row, qRgb(col * 12, row * 12, (col * row) % 256));
    return image;
}

// The image's pixels, for the writers (which read them, never write).
platform::PixelSurface Pixels(const QImage& image) {
    // The surface refers to the image's own pixels, so the image must outlive its use. A temporary
    // passed here lasts until the end of the full expression, which is long enough for a single
    // call to a writer.
    return platform::PixelsOf(const_cast<QImage&>(image));
}

// Sizes are compared first to keep pixel() in range, and the mask drops the alpha byte, which may
// differ between a decoded file and an RGB32 image.
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// The frames as Qt's GIF reader composes them, and each frame's delay in
// hundredths of a second as the file stores it (read with giflib).
struct Decoded {
    std::vector<QImage> frames;
    std::vector<int> delays;
    int loops = 0;
};

// Two readers are used because each shows a different side: Qt returns whole composed frames,
// while giflib gives the delay fields unchanged.
Decoded ReadGif(const QString& path) {
    Decoded d;
    QImageReader reader(path, "gif");
    d.loops = reader.loopCount();
    QImage frame;
    while (reader.read(&frame))
        d.frames.push_back(frame);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    // This function returns a value, so a fatal ASSERT cannot be used. The failure is recorded,
    // and the code below has to cope with a null file.
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK)
        ADD_FAILURE() << "giflib cannot read " << path.toStdString();
    for (int i = 0; gif != nullptr && i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        d.delays.push_back(control.DelayTime);
    }
    if (gif != nullptr)
        DGifCloseFile(gif, &error);
    return d;
}

class ImageFilesTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // Each test gets its own temporary folder, which is removed with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ImageFilesTest, AGifHoldsEveryFrameExactlyAndLoops) {
    // The first frame, a changed pixel, no change, a colour the first frame
    // lacks (a table of the frame's own), and a change in a corner.
    const std::vector<QImage> frames = {Bands(), Bands(7, 4), Bands(7, 4),
                                        Bands(19, 11, qRgb(1, 2, 3)), Bands(0, 0)};
    GifAnimation gif;
    ASSERT_TRUE(gif.Open(path("a.gif"), 20, 12)) << gif.Error();
    for (const QImage& frame : frames)
        ASSERT_TRUE(gif.AddFrame(Pixels(frame), 100)) << gif.Error();
    // Finish has to come before reading, because the target file is replaced only then.
    ASSERT_TRUE(gif.Finish()) << gif.Error();

    const Decoded d = ReadGif(m_dir.filePath("a.gif"));
    // The third frame equals the second but must still count as a frame of its own, or the timing
    // would shift.
    ASSERT_EQ(d.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(SamePixels(d.frames[i], frames[i])) << "frame " << i;
    EXPECT_EQ(d.delays, std::vector<int>(frames.size(), 10));
    EXPECT_EQ(d.loops, -1); // for ever
}

// Each delay is the rounded running total less what was already shown. At 25 ms the totals are
// 2.5, 5, 7.5 and 10 hundredths, rounded to 3, 5, 8 and 10, which gives 3, 2, 3, 2. At 1000000 ms
// a frame needs 100000 hundredths, more than the 16-bit field can hold.
TEST_F(ImageFilesTest, DelaysInHundredthsKeepTheRunningTotal) {
    // 25 ms cannot be one GIF delay: 3 and 2 hundredths by turns keep the
    // total; a delay past GIF's largest is cut to 655.35 s.
    const struct {
        std::uint32_t ms;
        std::vector<int> shown;
    } cases[] = {{25, {3, 2, 3, 2}},
                 {100, {10, 10, 10, 10}},
                 {0, {0, 0, 0, 0}},
                 {1000000, {65535, 65535, 65535, 65535}}};
    for (const auto& c : cases) {
        GifAnimation gif;
        ASSERT_TRUE(gif.Open(path("d.gif"), 20, 12));
        // The mark moves with i, so successive frames always differ.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(gif.AddFrame(Pixels(Bands(i, 0)), c.ms));
        ASSERT_TRUE(gif.Finish());
        EXPECT_EQ(ReadGif(m_dir.filePath("d.gif")).delays, c.shown) << c.ms << " ms";
    }
}

TEST_F(ImageFilesTest, AFrameOfManyColoursIsReducedNotRefused) {
    GifAnimation gif;
    ASSERT_TRUE(gif.Open(path("g.gif"), 20, 20));
    ASSERT_TRUE(gif.AddFrame(Pixels(Gradient()), 50));
    ASSERT_TRUE(gif.Finish()) << gif.Error();
    const Decoded d = ReadGif(m_dir.filePath("g.gif"));
    ASSERT_EQ(d.frames.size(), 1u);
    const QImage want = Gradient();
    long error = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const QRgb a = d.frames[0].pixel(x, y);
            const QRgb b = want.pixel(x, y);
            // The error adds up absolute differences over 400 pixels and three channels, 1200
            // values in all, so the limit of 16 allows a total below 19200.
            error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(error / (20 * 20 * 3), 16) << "mean error per channel";
}

TEST_F(ImageFilesTest, AFailedOrUnfinishedAnimationLeavesTheOldFile) {
    const std::string target = path("old.gif");
    {
        // The inner scope closes the file, so the old content is on disk before any animation
        // opens the same path.
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    const auto oldKept = [&] {
        QFile f(QString::fromStdString(target));
        return f.open(QIODevice::ReadOnly) && f.readAll() == "old content";
    };
    {
        // Destroying an animation without Finish must drop its frames and leave the target as it
        // was.
        GifAnimation unfinished;
        ASSERT_TRUE(unfinished.Open(target, 20, 12));
        ASSERT_TRUE(unfinished.AddFrame(Pixels(Bands()), 100));
    }
    EXPECT_TRUE(oldKept());

    GifAnimation wrongSize;
    ASSERT_TRUE(wrongSize.Open(target, 20, 12));
    EXPECT_FALSE(wrongSize.AddFrame(Pixels(QImage(21, 12, QImage::Format_RGB32)), 100));
    EXPECT_NE(wrongSize.Error().find("another size"), std::string::npos) << wrongSize.Error();
    // A refused frame spoils the whole animation: Finish fails too, even though the size passed to
    // Open was valid.
    EXPECT_FALSE(wrongSize.Finish());
    EXPECT_TRUE(oldKept());

    GifAnimation empty;
    ASSERT_TRUE(empty.Open(target, 20, 12));
    EXPECT_FALSE(empty.Finish());
    EXPECT_NE(empty.Error().find("at least one frame"), std::string::npos) << empty.Error();
    EXPECT_TRUE(oldKept());

    // GIF stores width and height in 16 bits, so 65535 is the largest side and 65536 must be
    // refused, as must an empty width.
    for (const auto& [w, h] : {std::pair{0, 12}, std::pair{20, 65536}}) {
        GifAnimation tooBig;
        EXPECT_FALSE(tooBig.Open(target, w, h));
    }
    // The folder was never created, so Open itself fails, and the message has to name the path.
    GifAnimation nowhere;
    EXPECT_FALSE(nowhere.Open(path("missing/a.gif"), 20, 12));
    EXPECT_NE(nowhere.Error().find("missing"), std::string::npos) << nowhere.Error();
    EXPECT_TRUE(oldKept());
}

TEST_F(ImageFilesTest, APngHoldsThePixelsAndAFailedWriteSaysWhy) {
    std::string error;
    ASSERT_TRUE(images::WritePngFile(Pixels(Gradient()), path("p.png"), error)) << error;
    QImage read(m_dir.filePath("p.png"), "PNG");
    EXPECT_TRUE(SamePixels(read, Gradient()));
    // The same picture was written successfully just above, so this failure can only come from the
    // absent folder.
    EXPECT_FALSE(images::WritePngFile(Pixels(Gradient()), path("missing/p.png"), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

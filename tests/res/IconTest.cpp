// The application icon: a .ico with a 32 and a 16 pixel image of 16 colours
// that Qt reads.
#include "ResourceBytes.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace restest;

// The icon resource's bytes as a file, the way an installed program's icon
// reaches Qt.
QString IconPath() {
    // Static, because QTemporaryFile deletes its file when destroyed: a local one would leave the
    // returned path naming nothing. The template ends in .ico, so the generated name keeps that
    // suffix.
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tessaly-icon-XXXXXX.ico"));
    // The file stays open after the first call, so later calls skip the write and return the same
    // path.
    if (!file.isOpen()) {
        const auto ico = ResourceBytes(platform::RT_ICON, res::IDR_MAINFRAME);
        if (file.open())
            file.write(reinterpret_cast<const char*>(ico.data()), qint64(ico.size()));
        // The readers open the file by name while this object still holds it open, so buffered
        // bytes must reach the disk first.
        file.flush();
    }
    return file.fileName();
}

QGuiApplication& GuiApp() {
    // QGuiApplication keeps references to argc and argv, so they must live as long as the
    // application does.
    static int argc = 1;
    static char name[] = "res_resources_test";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen when the application is constructed, so the variable has to be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // run by hand, without a display
    static QGuiApplication app(argc, argv);
    return app;
}

TEST(Icon, DirectoryListsTwo16ColourImages32And16) {
    const auto ico = ResourceBytes(platform::RT_ICON, res::IDR_MAINFRAME);
    // A 6-byte directory header and two 16-byte entries, 38 bytes; the unchecked indexing below
    // relies on it.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(Word(ico, 0), 0u);
    EXPECT_EQ(Word(ico, 2), 1u); // an icon
    ASSERT_EQ(Word(ico, 4), 2u);
    const unsigned sizes[] = {32, 16};
    for (unsigned i = 0; i < 2; ++i) {
        // The entries start at bytes 6 and 22.
        const std::size_t entry = 6 + i * 16;
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(ico[entry], sizes[i]);
        EXPECT_EQ(ico[entry + 1], sizes[i]);
        EXPECT_EQ(ico[entry + 2], 16u); // colours
        EXPECT_EQ(Word(ico, entry + 6), 4u);
        const std::uint32_t bytes = Dword(ico, entry + 8);
        const std::uint32_t offset = Dword(ico, entry + 12);
        // Widened before the addition, so that with a 64-bit size_t two large 32-bit fields cannot
        // wrap round and pass.
        ASSERT_LE(std::size_t(offset) + bytes, ico.size());
        const InfoHeader h = ReadInfoHeader(ico, offset);
        EXPECT_EQ(h.width, sizes[i]);
        EXPECT_EQ(h.height, 2 * sizes[i]); // colour rows and mask rows
        EXPECT_EQ(h.bitCount, 4u);
        // header, 16-entry palette, 4-bit rows, 1-bit mask rows (4-byte padded)
        const unsigned stride4 = (sizes[i] * 4 + 31) / 32 * 4;
        // For 32 pixels the strides are 16 and 4, giving 104 + 20 * 32 = 744 bytes; for 16 pixels
        // they are 8 and 4, giving 104 + 12 * 16 = 296.
        const unsigned stride1 = (sizes[i] + 31) / 32 * 4;
        EXPECT_EQ(bytes, 40 + 64 + (stride4 + stride1) * sizes[i]);
    }
}

TEST(Icon, QtReadsBothImagesWithAtMost16Colours) {
    GuiApp();
    QImageReader reader(IconPath());
    // A set, so either image may come first in the file, while two of the same size would still
    // fail.
    std::set<int> sizes;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i)) << i;
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.width(), image.height());
        sizes.insert(image.width());
        std::set<QRgb> colours;
        int opaque = 0;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb pixel = argb.pixel(x, y);
                // Invisible pixels don't count as a colour. Alpha is part of QRgb, so one colour
                // at two opacities counts twice.
                if (qAlpha(pixel) == 0)
                    continue;
                colours.insert(pixel);
                ++opaque;
            }
        }
        EXPECT_LE(colours.size(), 16u);
        EXPECT_GT(opaque, argb.width() * argb.height() / 2); // a tile, not a speck
        EXPECT_LT(opaque, argb.width() * argb.height());     // rounded corners
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
}

TEST(Icon, QIconGivesA32AndA16PixelImage) {
    GuiApp();
    const QIcon icon(IconPath());
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> available = icon.availableSizes();
    EXPECT_TRUE(available.contains(QSize(32, 32)));
    EXPECT_TRUE(available.contains(QSize(16, 16)));
    for (int size : {32, 16}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
    }
    // The small image is drawn for its size, not the large one scaled down.
    const QImage small =
        icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    // Both sides are converted to the same format because QImage compares images of different
    // formats as unequal, which would let this pass without any difference in the drawing.
    const QImage scaled =
        icon.pixmap(QSize(32, 32)).toImage().scaled(16, 16).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(small, scaled);
}

} // namespace

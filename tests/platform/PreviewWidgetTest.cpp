// The preview widget: shows its surface, repaints after each draw, keeps its
// picture between draws and across resizes.
#include "platform/ui/PreviewWidget.h"

#include "support/DibBuilder.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace dibtest;

namespace {

class CountingPreview : public platform::PreviewWidget {
public:
    int paints = 0;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        painted += event->region();
        PreviewWidget::paintEvent(event);
    }
};

Bytes Red2x2() {
    Picture p;
    p.width = 2;
    p.height = 2;
    p.bitCount = 24;
    p.palette.clear();
    p.pixel = [](int, int) { return 0xFF0000u; };
    return PackDib(p);
}

} // namespace

TEST(PreviewWidget, RepaintsWhatADrawChangedAndKeepsItsPicture) {
    int argc = 1;
    char name[] = "platform_dc_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    CountingPreview preview;
    preview.resize(40, 30);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QCoreApplication::processEvents();
    const QRgb background = preview.Surface().pixel(0, 0);
    preview.paints = 0;
    preview.painted = QRegion();

    const Bytes red = Red2x2();
    const platform::DibBits view{red.data(), 40, red.data() + 40, red.size() - 40};
    ASSERT_EQ(
        preview.Dc().SetDIBitsToDevice(5, 6, 2, 2, 0, 0, 0, 2, view, platform::DIB_RGB_COLORS), 2);
    QCoreApplication::processEvents();
    EXPECT_GE(preview.paints, 1);
    EXPECT_TRUE(preview.painted.contains(QRect(5, 6, 2, 2)));
    EXPECT_EQ(preview.grab().toImage().pixel(5, 6) & 0xFFFFFF, 0xFF0000u);

    // Growing keeps the drawn pixels; the new part is background.
    preview.resize(60, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.Surface().size(), QSize(60, 50));
    EXPECT_EQ(preview.Surface().pixel(6, 7) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(preview.Surface().pixel(55, 45), background);
    // The context draws onto the resized surface.
    ASSERT_EQ(
        preview.Dc().SetDIBitsToDevice(50, 40, 2, 2, 0, 0, 0, 2, view, platform::DIB_RGB_COLORS),
        2);
    EXPECT_EQ(preview.Surface().pixel(51, 41) & 0xFFFFFF, 0xFF0000u);
    const QImage shown = preview.grab().toImage();
    EXPECT_EQ(shown.pixel(51, 41) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(6, 7) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(20, 20), background);
}

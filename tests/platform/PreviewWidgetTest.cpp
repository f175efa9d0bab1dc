// The preview widget: shows its surface, repaints after each draw, keeps its
// picture between draws and across resizes.
#include "platform/ui/PreviewWidget.h"

#include "dib/DibToDevice.h"
#include "platform/ui/QtBackEnd.h"
#include "support/DibBuilder.h"
#include "support/DibSurface.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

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

// The application a widget test needs, for the test's duration.
struct TestApplication {
    int argc = 1;
    char name[17] = "platform_dc_test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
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
    TestApplication qt;
    CountingPreview preview;
    preview.resize(40, 30);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QCoreApplication::processEvents();
    const QRgb background = preview.Surface().pixel(0, 0);
    preview.paints = 0;
    preview.painted = QRegion();

    const Bytes red = Red2x2();
    const dib::DibBits view{red.data(), 40, red.data() + 40, red.size() - 40};
    ASSERT_EQ(
        dib::SetDIBitsToDevice(preview.Dc(), 5, 6, 2, 2, 0, 0, 0, 2, view, dib::DIB_RGB_COLORS), 2);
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
        dib::SetDIBitsToDevice(preview.Dc(), 50, 40, 2, 2, 0, 0, 0, 2, view, dib::DIB_RGB_COLORS),
        2);
    EXPECT_EQ(preview.Surface().pixel(51, 41) & 0xFFFFFF, 0xFF0000u);
    const QImage shown = preview.grab().toImage();
    EXPECT_EQ(shown.pixel(51, 41) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(6, 7) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(20, 20), background);
}

// A window that counts the context menus that reach it.
class MenuCountingWindow : public QWidget {
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

TEST(PreviewWidget, ContextMenusGoToItsHandlerFromTheMouseAndTheKeyboard) {
    TestApplication qt;
    MenuCountingWindow window;
    window.resize(100, 80);
    auto* preview = new platform::PreviewWidget(&window);
    preview->setGeometry(20, 10, 60, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Without a handler the parent has the menu.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, QPoint(27, 19));
    EXPECT_EQ(window.menus, 1);

    std::vector<QPoint> asked;
    preview->SetContextMenuHandler(
        [&](const platform::POINT& at) { asked.push_back(platform::ToQPoint(at)); });
    // A right-click through the window system: at the pointer; the widget
    // takes the focus, so the Menu key reaches it next.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, QPoint(27, 19));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], window.mapToGlobal(QPoint(27, 19)));
    EXPECT_TRUE(preview->hasFocus());
    // The Menu key (the window system sends a keyboard context menu at the
    // pointer, wherever it is): at the widget's corner.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(500, 500), QPoint(900, 900));
    QCoreApplication::sendEvent(preview, &key);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], preview->mapToGlobal(QPoint(0, 0)));
    // A right-click beside it is the parent's.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(window.menus, 2);

    preview->SetContextMenuHandler(nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, QPoint(27, 19));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(window.menus, 3);
}

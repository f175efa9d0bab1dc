// What the main dialog makes of the Qt toolkit: the icon painted while
// minimised, and labels that keep every word with a wider desktop font.
#include "AppFixture.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/WindowDefs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <vector>

using namespace platform;
using apptest::AppTest;

TEST_F(AppTest, MinimisedDialogPaintsItsIconCentred) {
    CTessalyDlg dlg;
    ASSERT_NE(dlg.m_hIcon, nullptr) << "icon 128 is missing";
    EXPECT_EQ(dlg.OnQueryDragIcon(), dlg.m_hIcon);
    RunMain(dlg, [](CTessalyDlg& d) {
        EXPECT_EQ(d.GetIcon(TRUE), d.m_hIcon);
        EXPECT_EQ(d.GetIcon(FALSE), d.m_hIcon);
        d.OnSysCommand(SC_MINIMIZE, 0);
        ASSERT_TRUE(d.IsIconic());
        // The window's own painting; its controls are not part of it.
        QImage shot(platform::ToWidget(d.Window())->size(), QImage::Format_RGB32);
        platform::ToWidget(d.Window())
            ->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QImage icon = IconPixmap(d.m_hIcon, 32).toImage();
        const int x = (shot.width() - 32 + 1) / 2;
        const int y = (shot.height() - 32 + 1) / 2;
        int same = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                if (icon.pixelColor(i, j).alpha() == 255 &&
                    shot.pixelColor(x + i, y + j).rgb() == icon.pixelColor(i, j).rgb())
                    ++same;
        int opaque = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                opaque += icon.pixelColor(i, j).alpha() == 255;
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(same, opaque);
        // Outside the icon: the window's background.
        EXPECT_EQ(shot.pixelColor(2, 2),
                  platform::ToWidget(d.Window())->palette().window().color());
    });
}

// With a wider desktop font every label still shows its whole text: it grows
// into the free space to its right, or its row's controls move over and the
// dialog grows; nothing overlaps. With the usual font nothing moves.
TEST_F(AppTest, LabelsKeepEveryWordWithAWiderFont) {
    const QFont before = QApplication::font();
    struct Layout {
        QSize window;
        std::vector<QRect> controls;
    };
    auto layoutWith = [&](const QFont& font) {
        QApplication::setFont(font);
        Layout layout;
        CTessalyDlg dlg;
        RunMain(dlg, [&](CTessalyDlg& d) {
            layout.window = platform::ToWidget(d.Window())->size();
            const QList<QWidget*> children =
                platform::ToWidget(d.Window())
                    ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            for (QWidget* w : children) {
                if (!w->isVisible())
                    continue;
                layout.controls.push_back(w->geometry());
                auto* label = qobject_cast<QLabel*>(w);
                if (label == nullptr)
                    continue;
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_GE(w->width(), QFontMetrics(w->font()).horizontalAdvance(label->text()));
                EXPECT_LE(w->geometry().right(), platform::ToWidget(d.Window())->width());
                for (QWidget* other : children) {
                    if (other != w && other->isVisible()) {
                        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                            << "overlaps " << other->metaObject()->className();
                    }
                }
            }
        });
        return layout;
    };
    const Layout usual = layoutWith(before);
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSize(11);
    const Layout wide = layoutWith(serif);
    QApplication::setFont(before);
    EXPECT_GT(wide.window.width(), 0);
    // The usual font needs no change: the positions are the template's.
    CTessalyDlg again;
    RunMain(again, [&](CTessalyDlg& d) {
        const QRect created = platform::ToQRect(d.MapDialogRect(13, 37, 37, 8));
        bool found = false;
        for (QWidget* w : platform::ToWidget(d.Window())->findChildren<QLabel*>())
            if (w->geometry().topLeft() == created.topLeft())
                found = true;
        EXPECT_TRUE(found);
        EXPECT_EQ(platform::ToWidget(d.Window())->size(), usual.window);
    });
}

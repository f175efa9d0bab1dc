// The main compiler dialog: typing limits, browsing, the exchange that
// stops at an over-long path, the Help notes, the About entry, Enter, and
// the icon painted while minimised.
#include "AppFixture.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/WindowDefs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

using namespace platform;
using apptest::AppTest;

namespace {

const std::string kBmp = "Pictures (*.bmp;*.png;*.gif;*.jpg;*.jpeg)|*.bmp;*.png;*.gif;*.jpg;*.jpeg|"
                         "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
const std::string kText = "Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
const std::string kAvi = "AVI files and animated GIFs (*.avi;*.gif)|*.avi;*.gif|AVI files "
                         "(*.avi)|*.avi|All Files (*.*)|*.*||";

// Each path field in the exchange order, with its member and filter.
struct PathField {
    int id;
    std::string stylefile::StyleFields::*member;
    std::string filter;
};
const std::vector<PathField> kPaths = {
    {1004, &stylefile::StyleFields::bitmap, kBmp},
    {1006, &stylefile::StyleFields::colors, kText},
    {1012, &stylefile::StyleFields::fonts, kText},
    {1010, &stylefile::StyleFields::metrics, kText},
    {1014, &stylefile::StyleFields::settings, kText},
    {1016, &stylefile::StyleFields::toolbars, kBmp},
    {1018, &stylefile::StyleFields::itemPics, kBmp},
    {1020, &stylefile::StyleFields::menuPics, kBmp},
    {1022, &stylefile::StyleFields::largeAvi, kAvi},
    {1024, &stylefile::StyleFields::smallAvi, kAvi},
};

// The "..." button that follows edit `id` in the tab order.
QPushButton* browseButton(CDialog& d, int id) {
    auto* button =
        qobject_cast<QPushButton*>(platform::ToWidget(d.GetDlgItem(id))->nextInFocusChain());
    EXPECT_NE(button, nullptr);
    if (button != nullptr) {
        EXPECT_EQ(button->text(), QStringLiteral("..."));
    }
    return button;
}

} // namespace

TEST_F(AppTest, TypingStopsAt255OnlyInThePathFields) {
    const QString longText(300, QLatin1Char('x'));
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        for (const PathField& f : kPaths) {
            QTest::keyClicks(platform::ToWidget(d.GetDlgItem(f.id)), longText);
            EXPECT_EQ(d.GetDlgItemText(f.id).size(), 255u) << f.id;
        }
        for (int id : {1001, 1002}) {
            QTest::keyClicks(platform::ToWidget(d.GetDlgItem(id)), longText);
            EXPECT_EQ(d.GetDlgItemText(id).size(), 300u) << id;
        }
        EXPECT_TRUE(d.UpdateData(TRUE));
        EXPECT_EQ(d.m_fields.description.size(), 300u);
        EXPECT_EQ(d.m_fields.smallAvi.size(), 255u);
    });
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AppTest, BrowsedOverlongPathIsShownAndFailsTheNextSave) {
    const std::string longPath = "/" + std::string(299, 'p');
    host.QueueFileAnswer(longPath);
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        // Every field gets a text, then Fonts (fifth in the exchange) is
        // browsed to a 300-character path.
        d.SetDlgItemText(1001, "desc");
        d.SetDlgItemText(1002, "me");
        for (const PathField& f : kPaths)
            d.SetDlgItemText(f.id, "typed" + std::to_string(f.id));
        QTest::mouseClick(browseButton(d, 1012), Qt::LeftButton);
        EXPECT_EQ(d.GetDlgItemText(1012), longPath);
        d.GotoDlgCtrl(1001);
        QTest::keyClick(platform::ToWidget(d.GetDlgItem(1001)), Qt::Key_Return);
        EXPECT_TRUE(d.IsOpen());
        EXPECT_EQ(d.GetFocusId(), 1012);
    });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Enter no more than 255 characters.");
    // The refused field stops "Write Style File" before the save dialog: the
    // one file dialog was the browse button's.
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_FALSE(host.fileRequests[0].save);
    EXPECT_EQ(host.messages[0].caption, AppName());
    EXPECT_EQ(host.messages[0].icon(), MB_ICONEXCLAMATION);
    // Bitmap, Colors, Created by and Description come before Fonts.
    EXPECT_EQ(dlg.m_fields.bitmap, "typed1004");
    EXPECT_EQ(dlg.m_fields.colors, "typed1006");
    EXPECT_EQ(dlg.m_fields.creator, "me");
    EXPECT_EQ(dlg.m_fields.description, "desc");
    EXPECT_EQ(dlg.m_fields.fonts, longPath);
    for (std::size_t i = 3; i < kPaths.size(); ++i)
        EXPECT_EQ(dlg.m_fields.*kPaths[i].member, "") << kPaths[i].id;
}

TEST_F(AppTest, BrowseOkReplacesTheTextAndCancelKeepsIt) {
    for (const PathField& f : kPaths) {
        host.QueueFileAnswer(std::nullopt);
        host.QueueFileAnswer("/chosen/for/" + std::to_string(f.id));
    }
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        for (const PathField& f : kPaths) {
            d.SetDlgItemText(f.id, "kept");
            QTest::mouseClick(browseButton(d, f.id), Qt::LeftButton);
            EXPECT_EQ(d.GetDlgItemText(f.id), "kept") << f.id;
            QTest::mouseClick(browseButton(d, f.id), Qt::LeftButton);
            EXPECT_EQ(d.GetDlgItemText(f.id), "/chosen/for/" + std::to_string(f.id));
        }
        EXPECT_TRUE(d.UpdateData(TRUE));
    });
    ASSERT_EQ(host.fileRequests.size(), 2 * kPaths.size());
    for (std::size_t i = 0; i < kPaths.size(); ++i) {
        const auto& r = host.fileRequests[2 * i];
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.request.title, "Select File");
        EXPECT_EQ(r.request.filter, kPaths[i].filter) << kPaths[i].id;
        EXPECT_EQ(dlg.m_fields.*kPaths[i].member, "/chosen/for/" + std::to_string(kPaths[i].id));
    }
}

TEST_F(AppTest, BrowseButtonsFollowTheirEditsWithFreeIds) {
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        const std::vector<std::pair<int, int>> following = {
            {1004, 1005}, {1006, 1007}, {1010, 1011}, {1012, 1013}, {1014, 1015},
            {1016, 1017}, {1018, 1019}, {1020, 1021}, {1022, 1023}, {1024, 1025}};
        for (auto [edit, help] : following) {
            QWidget* button = browseButton(d, edit);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->nextInFocusChain(), platform::ToWidget(d.GetDlgItem(help))) << edit;
            const QRect e = platform::ToWidget(d.GetDlgItem(edit))->geometry();
            const QRect full = platform::ToQRect(d.MapDialogRect(57, 0, 269, 12));
            EXPECT_EQ(e.width(), full.width() - 26) << edit;
            EXPECT_EQ(button->geometry().right(), e.left() + full.width() - 1) << edit;
        }
        // Attached in the order Bitmap, Item Pics, Menu Pics, Toolbars,
        // Colors, Metrics, Fonts, Settings, Large AVI, Small AVI, each taking
        // the highest free id.
        const int order[] = {1004, 1018, 1020, 1016, 1006, 1010, 1012, 1014, 1022, 1024};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(platform::ToWidget(d.GetDlgItem(32767 - k)), browseButton(d, order[k]))
                << order[k];
    });
}

TEST_F(AppTest, HelpButtonsShowTheirNotes) {
    struct Case {
        int button;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1005,
         "Main style graphics for frames, etc.\nFormat:\nBMP\n480x372 pixels\n16 bit uncompressed"},
        {1017, "Toolbar Pictures\nFormat:\nBMP\nn times 24x72 pixels"},
        {1019, "Item Pictures (Quenderby)\nFormat:\nBMP\n"},
        {1021, "Menu Pictures\nFormat:\nBMP\nn times 32x32 pixels"},
        {1007, "Color definitions\nFormat:\nText File\nSyntax:  <ColorName>:<R>,<G>,<B>\nExample: "
               "StandardBk:255,255,255"},
        {1011, "Metrics definitions\nFormat:\nText File\nSyntax:  <ItemName>:<Value>\nExample: "
               "PanelBottomMargin:15"},
        {1013, "Font definitions\nFormat:\nText File\nSyntax:  "
               "<FontName>:<Name>,*<size>,<B><U><I>\nExample: RoomName:Arial,*14,BU"},
        {1015, "Various UI settings\nFormat:\nText File\nSyntax:  <SettingName>:<Value>\nExample: "
               "TranspPanelBut:0"},
        {1023, "Used for busy animation\nFormat:\nAVI\n50x54 pixels\n24 bit uncompressed\nsingle "
               "video stream, no audio stream"},
        {1025, "Used for busy animation\nFormat:\nAVI\n35x13 pixels\n24 bit uncompressed\nsingle "
               "video stream, no audio stream"},
    };
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        for (const Case& c : cases) {
            EXPECT_EQ(d.GetDlgItemText(c.button), "Help");
            QTest::mouseClick(platform::ToWidget(d.GetDlgItem(c.button)), Qt::LeftButton);
        }
    });
    ASSERT_EQ(host.messages.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(host.messages[i].text, cases[i].text) << cases[i].button;
        EXPECT_EQ(host.messages[i].caption, "Preliminary Help");
        EXPECT_EQ(host.messages[i].flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_TRUE(host.messages[i].owned);
    }
}

TEST_F(AppTest, AboutEntryAnswersItsCommandRangeOnly) {
    ASSERT_EQ(LoadStringResource(101), "&About Tessaly...");
    host.QueueMenuChoice(0x0010);
    CTessalyDlg dlg;
    std::vector<std::string> items;
    RunMain(dlg, [&](CTessalyDlg& d) {
        QTest::keyClick(platform::ToWidget(d.GetDlgItem(1001)), Qt::Key_Space, Qt::AltModifier);
        for (UINT id = 0x0010; id <= 0x001F; ++id)
            d.OnSysCommand(id, 0);
        d.OnSysCommand(0x0020, 0);
        d.OnSysCommand(0x000F, 0);
        EXPECT_TRUE(d.IsOpen());
        d.OnSysCommand(SC_CLOSE, 0);
        EXPECT_FALSE(d.IsOpen());
    });
    ASSERT_EQ(host.menus.size(), 1u);
    const auto& menu = host.menus[0];
    ASSERT_GE(menu.size(), 2u);
    EXPECT_TRUE(menu[menu.size() - 2].separator);
    EXPECT_EQ(menu.back().text, "&About Tessaly...");
    EXPECT_EQ(menu.back().id, 0x0010u);
    // One About box from the menu and sixteen from the range, each ended by
    // the host, then the main dialog closed by SC_CLOSE.
    ASSERT_EQ(host.modalRuns.size(), 18u);
    for (std::size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(host.modalRuns[i].templateId, 100u);
        EXPECT_EQ(host.modalRuns[i].caption, "About Tessaly");
    }
    EXPECT_EQ(host.modalRuns[17].templateId, 102u);
    EXPECT_EQ(host.modalRuns[17].result, IDCANCEL);
}

TEST_F(AppTest, AboutBoxOpensOverTheMainDialogAndClosesWithEnter) {
    CTessalyDlg dlg;
    RunMain(dlg, [this](CTessalyDlg& d) {
        host.QueueModal(
            [&d](CDialog& about) {
                EXPECT_EQ(platform::ToWidget(about.Window())->parentWidget(),
                          platform::ToWidget(d.Window()));
                EXPECT_EQ(about.GetFocusId(), IDOK);
                QTest::keyClick(platform::ToWidget(about.Window()), Qt::Key_Return);
                EXPECT_FALSE(about.IsOpen());
            },
            99);
        d.OnSysCommand(0x0010, 0);
        EXPECT_TRUE(d.IsOpen());
    });
    ASSERT_EQ(host.modalRuns.size(), 2u);
    EXPECT_EQ(host.modalRuns[0].templateId, 100u);
    EXPECT_EQ(host.modalRuns[0].result, IDOK);
}

TEST_F(AppTest, EnterInAnEditRunsOkAndKeepsTheDialogOpen) {
    CTessalyDlg dlg;
    const int result = RunMain(dlg, [](CTessalyDlg& d) {
        QTest::keyClicks(platform::ToWidget(d.GetDlgItem(1002)), "Someone");
        QTest::keyClick(platform::ToWidget(d.GetDlgItem(1002)), Qt::Key_Return);
        EXPECT_EQ(d.m_fields.creator, "Someone");
        EXPECT_TRUE(d.IsOpen());
        QTest::mouseClick(platform::ToWidget(d.GetDlgItem(IDOK)), Qt::LeftButton);
        EXPECT_TRUE(d.IsOpen());
    });
    EXPECT_EQ(result, IDCANCEL);
    // Each press asked for the style file's path; the scripted host cancelled.
    EXPECT_EQ(host.fileRequests.size(), 2u);
}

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

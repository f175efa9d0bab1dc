// The main compiler dialog: typing limits, browsing, the exchange that
// stops at an over-long path, the Help notes, the About entry and Enter.
#include "AppFixture.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowDefs.h"
#include "support/UiDriver.h"

#include <string>
#include <vector>

using namespace platform;
using apptest::AppTest;

namespace {

// Runs the main dialog under a scripted host: answers for file dialogs, menus and modal boxes are
// queued, the lambda given to RunMain works the open dialog, and what the host recorded is checked
// after RunMain returns. The answers are used in the order they were queued, so that order has to
// follow the clicks. kPaths joins a path edit's id to its StyleFields member and browse filter,
// and several tests loop over it in place of naming the ten fields. Its order is that of the
// exchange, which the over-long path test depends on.
const std::string kBmp = "Pictures (*.bmp;*.png;*.gif;*.jpg;*.jpeg)|*.bmp;*.png;*.gif;*.jpg;*.jpeg|"
                         "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
const std::string kText = "Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
const std::string kAvi = "AVI files and animated GIFs (*.avi;*.gif)|*.avi;*.gif|AVI files "
                         "(*.avi)|*.avi|All Files (*.*)|*.*||";

// Each path field in the exchange order, with its member and filter.
struct PathField {
    int id;
    // A pointer to member, so that a loop can read dlg.m_fields.*member for the same field whose
    // edit it found by id.
    std::string stylefile::StyleFields::*member;
    std::string filter;
};
// Fonts (1012) stands before Metrics (1010) because the rows follow the exchange and not the ids.
// The over-long path test takes index 3 onwards as the fields after Fonts, so a row moved or
// inserted here changes what it checks.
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
HWND browseButton(CDialog& d, int id) {
    // The button is found by its place in the tab order, since its id is whichever free one it was
    // given at run time.
    const HWND button = testsupport::NextInTabOrder(d.GetDlgItem(id));
    EXPECT_NE(button, nullptr);
    // EXPECT_NE lets the function run on, so a null button has to be kept away from ControlText;
    // the caller then receives the null.
    if (button != nullptr) {
        EXPECT_EQ(testsupport::ControlText(button), "...");
    }
    return button;
}

} // namespace

TEST_F(AppTest, TypingStopsAt255OnlyInThePathFields) {
    const std::string longText(300, 'x');
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        for (const PathField& f : kPaths) {
            // Type feeds the edit as a user would, which is where the limit acts: of 300
            // characters 255 stay and 45 are dropped.
            testsupport::Type(d.GetDlgItem(f.id), longText);
            EXPECT_EQ(d.GetDlgItemText(f.id).size(), 255u) << f.id;
        }
        for (int id : {1001, 1002}) {
            testsupport::Type(d.GetDlgItem(id), longText);
            EXPECT_EQ(d.GetDlgItemText(id).size(), 300u) << id;
        }
        // The exchange accepts exactly 255 characters in a path, and the 300 of the description,
        // which has no such limit.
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
        // Text put in by the browse button is not cut at 255, unlike typed text, so the over-long
        // path reaches the exchange.
        testsupport::Click(browseButton(d, 1012));
        EXPECT_EQ(d.GetDlgItemText(1012), longPath);
        // The focus is moved away from Fonts first; finding it on 1012 afterwards then shows that
        // the refused exchange put it there.
        d.GotoDlgCtrl(1001);
        testsupport::PressKey(d.GetDlgItem(1001), "Return");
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
    // The member already holds the refused path: the value is stored before its length stops the
    // exchange.
    EXPECT_EQ(dlg.m_fields.fonts, longPath);
    // Index 3 is Metrics. From there on the edits held texts such as typed1010, yet the members
    // stay empty because the exchange ended at Fonts.
    for (std::size_t i = 3; i < kPaths.size(); ++i)
        EXPECT_EQ(dlg.m_fields.*kPaths[i].member, "") << kPaths[i].id;
}

TEST_F(AppTest, BrowseOkReplacesTheTextAndCancelKeepsIt) {
    for (const PathField& f : kPaths) {
        // std::nullopt stands for a cancelled file dialog. Two answers per field, cancel before
        // path, match the two clicks made below.
        host.QueueFileAnswer(std::nullopt);
        host.QueueFileAnswer("/chosen/for/" + std::to_string(f.id));
    }
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        for (const PathField& f : kPaths) {
            d.SetDlgItemText(f.id, "kept");
            testsupport::Click(browseButton(d, f.id));
            EXPECT_EQ(d.GetDlgItemText(f.id), "kept") << f.id;
            testsupport::Click(browseButton(d, f.id));
            EXPECT_EQ(d.GetDlgItemText(f.id), "/chosen/for/" + std::to_string(f.id));
        }
        EXPECT_TRUE(d.UpdateData(TRUE));
    });
    ASSERT_EQ(host.fileRequests.size(), 2 * kPaths.size());
    for (std::size_t i = 0; i < kPaths.size(); ++i) {
        // Two requests per field: 2 * i is the cancelled one, 2 * i + 1 the accepted one. For
        // Fonts, i = 2, this reads request 4.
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
            const HWND button = browseButton(d, edit);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(testsupport::NextInTabOrder(button), d.GetDlgItem(help)) << edit;
            const RECT e = testsupport::ControlRect(d.GetDlgItem(edit));
            // The template width is in dialog units and has to be converted before it is compared
            // with pixels. The edit gives up 26 pixels, and the button's right edge ends where the
            // full-width edit would have ended.
            const RECT full = d.MapDialogRect(57, 0, 269, 12);
            const LONG fullWidth = full.right - full.left;
            EXPECT_EQ(e.right - e.left, fullWidth - 26) << edit;
            EXPECT_EQ(testsupport::ControlRect(button).right, e.left + fullWidth) << edit;
        }
        // Attached in the order Bitmap, Item Pics, Menu Pics, Toolbars,
        // Colors, Metrics, Fonts, Settings, Large AVI, Small AVI, each taking
        // the highest free id.
        const int order[] = {1004, 1018, 1020, 1016, 1006, 1010, 1012, 1014, 1022, 1024};
        // Ids count down with the order of attaching: 1004 has 32767, 1018 has 32766, and 1024,
        // the tenth, has 32758.
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(d.GetDlgItem(32767 - k), browseButton(d, order[k]))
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
            testsupport::Click(d.GetDlgItem(c.button));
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
        testsupport::PressKey(d.GetDlgItem(1001), "Alt+Space");
        // Windows reserves the low four bits of a system command, so 0x0010 to 0x001F all mean the
        // same entry: 0x001F & 0xFFF0 is 0x0010.
        for (UINT id = 0x0010; id <= 0x001F; ++id)
            d.OnSysCommand(id, 0);
        // The neighbours on both sides of the range open nothing; an extra box would raise the
        // count of 18 below.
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
    // The runs stand in the order they ended, which puts the main dialog, opened first, after the
    // boxes opened over it.
    EXPECT_EQ(host.modalRuns[17].templateId, 102u);
    EXPECT_EQ(host.modalRuns[17].result, IDCANCEL);
}

TEST_F(AppTest, AboutBoxOpensOverTheMainDialogAndClosesWithEnter) {
    CTessalyDlg dlg;
    RunMain(dlg, [this](CTessalyDlg& d) {
        host.QueueModal(
            [&d](CDialog& about) {
                EXPECT_EQ(testsupport::Owner(about.Window()), d.Window());
                EXPECT_EQ(about.GetFocusId(), IDOK);
                testsupport::PressKey(about.Window(), "Return");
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
        testsupport::Type(d.GetDlgItem(1002), "Someone");
        testsupport::PressKey(d.GetDlgItem(1002), "Return");
        // Enter ran the exchange as part of OK, as the member is filled without a call to
        // UpdateData here.
        EXPECT_EQ(d.m_fields.creator, "Someone");
        EXPECT_TRUE(d.IsOpen());
        testsupport::Click(d.GetDlgItem(IDOK));
        EXPECT_TRUE(d.IsOpen());
    });
    EXPECT_EQ(result, IDCANCEL);
    // Each press asked for the style file's path; the scripted host cancelled.
    EXPECT_EQ(host.fileRequests.size(), 2u);
}

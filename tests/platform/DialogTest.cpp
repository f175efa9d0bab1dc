// The dialog base: geometry in dialog units, keys and commands, the system
// menu, message boxes, timers, radio groups, list boxes and nested runs.
#include "UiFixture.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"
#include "support/UiDriver.h"

using namespace platform;
using uitest::MakeTemplate;
using uitest::TestDialog;
using uitest::UiTest;

namespace {

// The ids 1 and 2 are IDOK and IDCANCEL, which ties the buttons to OnOK and OnCancel without any
// mapping.
const char* kButtons =
    "BUTTON 1, \"OK\", 10, 90, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n"
    "BUTTON 2, \"Cancel\", 70, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n";
const char* kEdit = "EDIT 100, \"\", 57, 14, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | "
                    "WS_CHILD | WS_VISIBLE\n";
const char* kOther =
    "BUTTON 101, \"Other\", 130, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n";

} // namespace

TEST_F(UiTest, ControlsStandAtTheirDialogUnits) {
    TestDialog dlg(MakeTemplate(std::string(kButtons) + kEdit));
    host.QueueModal([](CDialog& d) {
        // Dialog units to pixels by the rounding of MapDialogRect, written
        // out here from the dialog's base units.
        const int bx = d.BaseUnits().x;
        const int by = d.BaseUnits().y;
        // A horizontal unit is a quarter of the base width and a vertical one an eighth of the
        // base height. Adding half the divisor rounds to the nearest pixel: 57 units at a base
        // width of 6 give (342 + 2) / 4 = 86.
        const auto px = [](int units, int base, int per) {
            return (units * base + per / 2) / per;
        };
        struct Case {
            int id, x, y, cx, cy;
        };
        for (const Case& c :
             {Case{1, 10, 90, 50, 14}, Case{2, 70, 90, 50, 14}, Case{100, 57, 14, 100, 12}}) {
            const RECT r = testsupport::ControlRect(d.GetDlgItem(c.id));
            EXPECT_EQ(r.left, px(c.x, bx, 4)) << c.id;
            EXPECT_EQ(r.top, px(c.y, by, 8)) << c.id;
            // Two roundings are accepted for the far edges: the size rounded by itself and added
            // to the near edge, or the far edge rounded as one position. They can differ by a
            // pixel. For the edit at y 14 with height 12 and a base height of 13, the first gives
            // 23 + 20 = 43 and the second 342 / 8 = 42.
            if (testsupport::FarEdgesFromSize()) {
                EXPECT_EQ(r.right, px(c.x, bx, 4) + px(c.cx, bx, 4)) << c.id;
                EXPECT_EQ(r.bottom, px(c.y, by, 8) + px(c.cy, by, 8)) << c.id;
            } else {
                EXPECT_EQ(r.right, px(c.x + c.cx, bx, 4)) << c.id;
                EXPECT_EQ(r.bottom, px(c.y + c.cy, by, 8)) << c.id;
            }
        }
        const RECT window = testsupport::ClientRect(d.Window());
        // The size in the template is that of the client area, without frame and caption, so 200
        // by 120 units are compared with the client rectangle.
        EXPECT_EQ(window.right - window.left, px(200, bx, 4));
        EXPECT_EQ(window.bottom - window.top, px(120, by, 8));
        const RECT client = d.GetClientRect();
        EXPECT_EQ(client.right, window.right);
    });
    dlg.DoModal();
    ASSERT_EQ(host.modalRuns.size(), 1u);
}

TEST_F(UiTest, KeysAndButtonsSendTheirCommands) {
    struct Case {
        const char* what;
        std::function<void(CDialog&)> act;
        std::vector<std::string> calls;
        int result;
    };
    // The expected calls are in the order in which they arrive. The close box first sends the
    // system command 61536, which is SC_CLOSE, and that one leads to OnCancel. The mapped button
    // 101 does not end the dialog, so its row expects the fallback result 55.
    const std::vector<Case> cases = {
        {"Enter in the edit",
         [](CDialog& d) { testsupport::PressKey(d.GetDlgItem(100), "Return"); },
         {"OnOK"},
         IDOK},
        {"keypad Enter",
         [](CDialog& d) { testsupport::PressKey(d.GetDlgItem(100), "Keypad+Enter"); },
         {"OnOK"},
         IDOK},
        {"Escape",
         [](CDialog& d) { testsupport::PressKey(d.GetDlgItem(100), "Escape"); },
         {"OnCancel"},
         IDCANCEL},
        {"click Cancel",
         [](CDialog& d) { testsupport::Click(d.GetDlgItem(2)); },
         {"OnCancel"},
         IDCANCEL},
        {"Enter on a focused button runs that button",
         [](CDialog& d) {
             d.GotoDlgCtrl(101);
             testsupport::PressKey(d.GetDlgItem(101), "Return");
         },
         {"cmd"},
         55},
        {"close box",
         [](CDialog& d) { testsupport::CloseWindow(d.Window()); },
         {"sys:61536", "OnCancel"},
         IDCANCEL},
    };
    for (const Case& c : cases) {
        TestDialog dlg(MakeTemplate(std::string(kButtons) + kEdit + kOther));
        dlg.Map(101, BN_CLICKED, &TestDialog::OnButton);
        // Queued before DoModal, which runs the action while the dialog is open. The second
        // argument is the result of the run when the action leaves the dialog open; 55 is no
        // button's id, so it cannot be mistaken for IDOK or IDCANCEL.
        host.QueueModal(c.act, 55);
        EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
        EXPECT_EQ(dlg.calls, c.calls) << c.what;
    }
}

TEST_F(UiTest, FirstTabStopTakesTheFocusAndDisabledEditsNone) {
    // The disabled edit comes first and even has WS_TABSTOP, so the focus can only land on 100 if
    // disabled controls are passed over. The buttons follow the edit, which makes OK the next stop
    // for Tab.
    const std::string controls = std::string("EDIT 99, \"secret\", 5, 5, 50, 12, ES_PASSWORD | "
                                             "WS_DISABLED | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n") +
                                 kEdit + kButtons;
    TestDialog dlg(MakeTemplate(controls));
    host.QueueModal([](CDialog& d) {
        EXPECT_EQ(d.GetFocusId(), 100);
        const HWND password = d.GetDlgItem(99);
        ASSERT_NE(password, nullptr);
        EXPECT_FALSE(testsupport::IsEnabled(password));
        EXPECT_TRUE(testsupport::IsPasswordEdit(password));
        // The control holds "secret" but must not display it; the test compares what is shown,
        // whatever character hides the text.
        EXPECT_NE(testsupport::ShownText(password), "secret");
        testsupport::PressKey(d.GetDlgItem(100), "Tab");
        EXPECT_EQ(d.GetFocusId(), 1); // Tab skips nothing but the disabled edit
    });
    dlg.DoModal();
}

TEST_F(UiTest, SystemMenuOffersWindowCommandsAndAppendedItems) {
    TestDialog dlg(MakeTemplate(std::string(kButtons) + kEdit));
    // Each opening of the menu takes one queued choice, in this order: Alt+Space gets the appended
    // item and the right-click gets SC_CLOSE. The closing choice has to come last, since it ends
    // the dialog.
    host.QueueMenuChoice(0x0010);
    host.QueueMenuChoice(SC_CLOSE);
    host.QueueModal([](CDialog& d) {
        SystemMenu* menu = d.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        // Appended items go behind the window commands, so the separator is found at index 7 and
        // "&About..." at index 8.
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 0x0010, "&About...");
        testsupport::PressKey(d.GetDlgItem(100), "Alt+Space");
        // A right-click on the dialog's own background opens it too.
        testsupport::RightClickAt(d.Window(), POINT{3, 3});
    });
    dlg.DoModal();
    ASSERT_EQ(host.menus.size(), 2u);
    const auto& items = host.menus.front();
    struct Expect {
        UINT id;
        bool enabled;
    };
    // Moving is the only one of these five commands a dialog of fixed size without minimize and
    // maximize boxes can offer; the others are listed but disabled.
    const std::vector<Expect> windowCommands = {{SC_RESTORE, false},
                                                {SC_MOVE, true},
                                                {SC_SIZE, false},
                                                {SC_MINIMIZE, false},
                                                {SC_MAXIMIZE, false}};
    for (std::size_t i = 0; i < windowCommands.size(); ++i) {
        EXPECT_EQ(items[i].id, windowCommands[i].id);
        EXPECT_EQ(items[i].enabled, windowCommands[i].enabled) << items[i].text;
    }
    ASSERT_GE(items.size(), 9u);
    EXPECT_EQ(items[6].id, SC_CLOSE);
    EXPECT_TRUE(items[7].separator);
    EXPECT_EQ(items[8].text, "&About...");
    // The first choice reached OnSysCommand and did nothing by default; the
    // second closed the dialog through the Cancel command.
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"sys:16", "sys:61536", "OnCancel"}));
}

TEST_F(UiTest, MessageBoxesCarryTheirCaptionsAndIcons) {
    TestDialog dlg(MakeTemplate(kButtons));
    // The answers are used up in the order of the boxes, so IDNO belongs to the third one, "ask",
    // whose return value is checked.
    host.QueueMessageAnswer(IDOK);
    host.QueueMessageAnswer(IDOK);
    host.QueueMessageAnswer(IDNO);
    host.QueueModal([](CDialog& d) {
        d.MessageBox("own", "My caption", MB_OK | MB_ICONINFORMATION);
        AppMessageBox("plain");
        EXPECT_EQ(AppMessageBox("ask", MB_YESNO), IDNO);
        AppMessageBox("stop", MB_ICONHAND);
    });
    dlg.DoModal();
    // Called after the run has ended, when no window is active, so this is the one box expected
    // without an owner.
    AppMessageBox("no window");
    const std::string app = testsupport::ProgramBaseName();
    ASSERT_EQ(host.messages.size(), 5u);
    struct Expect {
        std::string text, caption;
        UINT icon;
        bool owned;
    };
    // A box without an icon of its own gets one from its buttons: exclamation for a plain OK,
    // question for MB_YESNO. An icon that is given, such as MB_ICONHAND, is kept. AppMessageBox
    // uses the program's base name as the caption.
    const std::vector<Expect> expected = {{"own", "My caption", MB_ICONINFORMATION, true},
                                          {"plain", app, MB_ICONEXCLAMATION, true},
                                          {"ask", app, MB_ICONQUESTION, true},
                                          {"stop", app, MB_ICONHAND, true},
                                          {"no window", app, MB_ICONEXCLAMATION, false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host.messages[i].text, expected[i].text);
        EXPECT_EQ(host.messages[i].caption, expected[i].caption);
        EXPECT_EQ(host.messages[i].icon(), expected[i].icon) << expected[i].text;
        EXPECT_EQ(host.messages[i].owned, expected[i].owned) << expected[i].text;
    }
}

TEST_F(UiTest, TimersTickOnlyWhenFiredAndStopWithTheWindow) {
    TestDialog dlg(MakeTemplate(kButtons));
    // Without a window the timer cannot start, and 0 reports that; with one, SetTimer returns the
    // id it was given.
    EXPECT_EQ(dlg.SetTimer(5, 100), 0u); // no window yet
    host.QueueModal([this](CDialog& d) {
        EXPECT_EQ(d.SetTimer(1234, 100), 1234u);
        EXPECT_EQ(d.SetTimer(7, 40), 7u);
        EXPECT_EQ(host.TimerInterval(d, 1234), 100u);
        // The host fires the ticks by hand, so the test never waits and the recorded calls are
        // exactly the ticks asked for.
        EXPECT_TRUE(host.FireTimer(d, 1234));
        EXPECT_TRUE(host.FireTimer(d, 1234));
        EXPECT_TRUE(d.KillTimer(1234));
        EXPECT_FALSE(d.KillTimer(1234));
        EXPECT_FALSE(host.FireTimer(d, 1234));
        EXPECT_TRUE(host.FireTimer(d, 7));
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"timer:1234", "timer:1234", "timer:7"}));
    // Timer 7 was never killed, so it can only have been stopped by the end of its window.
    EXPECT_FALSE(host.TimerRunning(dlg, 7));
}

TEST_F(UiTest, RadioButtonsUncheckOnlyTheirOwnGroup) {
    // WS_GROUP on the labels A and B marks where a group starts. The group box between a2 and a3
    // lacks that style and does not split the group, so 11, 12 and 13 belong together and 21
    // stands alone.
    const std::string controls =
        "STATIC -1, \"A\", 0, 0, 10, 8, SS_LEFT | WS_GROUP | WS_CHILD | WS_VISIBLE\n"
        "BUTTON 11, \"a1\", 0, 10, 30, 10, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE\n"
        "BUTTON 12, \"a2\", 40, 10, 30, 10, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE\n"
        "BUTTON -1, \"box\", 0, 0, 90, 30, BS_GROUPBOX | WS_CHILD | WS_VISIBLE\n"
        "BUTTON 13, \"a3\", 80, 10, 30, 10, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE\n"
        "STATIC -1, \"B\", 0, 30, 10, 8, SS_LEFT | WS_GROUP | WS_CHILD | WS_VISIBLE\n"
        "BUTTON 21, \"b1\", 0, 40, 30, 10, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE\n";
    TestDialog dlg(MakeTemplate(controls));
    dlg.Map(12, BN_CLICKED, &TestDialog::OnButton);
    host.QueueModal([](CDialog& d) {
        d.CheckDlgButton(11, 1);
        d.CheckDlgButton(13, 1);
        d.CheckDlgButton(21, 1);
        // The group box lies behind the buttons, so the click reaches a2.
        const HWND a2 = d.GetDlgItem(12);
        const RECT r = testsupport::ControlRect(a2);
        // Relative to the button: 4 pixels from the left edge and half way down, on the round mark
        // and not on the text.
        const POINT onTheMark{4, (r.bottom - r.top) / 2};
        testsupport::ClickAt(a2, onTheMark);
        EXPECT_EQ(d.IsDlgButtonChecked(11), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(12), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(13), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(21), 1u);
        // Clicking the checked one keeps it checked.
        testsupport::ClickAt(a2, onTheMark);
        EXPECT_EQ(d.IsDlgButtonChecked(12), 1u);
    });
    dlg.DoModal();
    // Both clicks send the command, also the second one, which changes nothing because the button
    // is already checked.
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"cmd", "cmd"}));
}

TEST_F(UiTest, SortedListBoxAndItsDoubleClick) {
    TestDialog dlg(MakeTemplate("LISTBOX 50, \"\", 5, 5, 100, 80, LBS_SORT | LBS_NOTIFY | "
                                "WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n"));
    dlg.Map(50, LBN_DBLCLK, &TestDialog::OnButton);
    std::string selection = "unset";
    // With the dialog open, UpdateData(TRUE) stores the selected string in the variable and
    // UpdateData(FALSE) selects the entry that matches it. The variable is held by reference and
    // must outlive the run.
    dlg.exchange = [&selection](DataExchange& dx) { dx.ListBoxString(50, selection); };
    host.QueueModal([&selection](CDialog& d) {
        // Added out of order on purpose. The sort ignores case; by character codes "endapp" would
        // come after "WARN".
        for (const char* name : {"WARN", "endapp", "ROOM", "Mental"})
            d.AddString(50, name);
        std::vector<std::string> shown;
        for (int i = 0; i < d.GetCount(50); ++i)
            shown.push_back(d.GetListText(50, i));
        EXPECT_EQ(shown, (std::vector<std::string>{"endapp", "Mental", "ROOM", "WARN"}));
        EXPECT_TRUE(d.UpdateData(TRUE));
        // With nothing selected the save still succeeds and stores an empty string, which replaces
        // "unset".
        EXPECT_EQ(selection, "");
        // Loading looks for an entry that begins with the text, ignoring case, so "ro" finds
        // "ROOM" at index 2.
        selection = "ro";
        d.UpdateData(FALSE);
        EXPECT_EQ(d.GetCurSel(50), 2);
        testsupport::ClickListItem(d.GetDlgItem(50), 1);
        testsupport::DoubleClickListItem(d.GetDlgItem(50), 1);
        EXPECT_TRUE(d.UpdateData(TRUE));
        EXPECT_EQ(selection, "Mental");
    });
    dlg.DoModal();
    // The single click only moves the selection; the one recorded command comes from the double
    // click.
    EXPECT_EQ(dlg.calls, std::vector<std::string>{"cmd"});
}

TEST_F(UiTest, NestedRunsEndInOrderAndOwnEachOther) {
    TestDialog outer(MakeTemplate(kButtons));
    // The inner dialog runs from within the outer one's action. Its own action is queued there,
    // just before the inner DoModal that takes it.
    host.QueueModal(
        [this](CDialog& d) {
            TestDialog inner(MakeTemplate(kButtons));
            host.QueueModal([&d](CDialog& in) {
                EXPECT_EQ(platform::ActiveWindow(), in.Window());
                EXPECT_EQ(testsupport::Owner(in.Window()), d.Window());
                testsupport::PressKey(in.Window(), "Return");
            });
            EXPECT_EQ(inner.DoModal(), IDOK);
            // When the inner run ends, its owner becomes the active window again and is still
            // open.
            EXPECT_EQ(platform::ActiveWindow(), d.Window());
            EXPECT_TRUE(d.IsOpen());
        },
        IDNO);
    // The action leaves the outer dialog open, so the run ends with IDNO, the value queued along
    // with it.
    EXPECT_EQ(outer.DoModal(), IDNO);
    ASSERT_EQ(host.modalRuns.size(), 2u);
    // Runs are recorded when they end, not when they start, so the inner one comes first.
    EXPECT_EQ(host.modalRuns[0].result, IDOK);
    EXPECT_EQ(host.modalRuns[1].result, IDNO);
    EXPECT_EQ(platform::ActiveWindow(), nullptr);
    EXPECT_EQ(outer.Window(), nullptr);
}

TEST_F(UiTest, MissingTemplateFailsTheRun) {
    // No template has this id. DoModal then returns -1 before the host runs anything, which is why
    // no modal run is recorded.
    CDialog dlg(UINT(4321));
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(host.modalRuns.empty());
}

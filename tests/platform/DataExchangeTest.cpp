// Data exchange: texts with a typing limit, signed and unsigned integers and
// check boxes; saving stops at the first field that fails.
#include "UiFixture.h"
#include "platform/ui/WindowDefs.h"
#include "support/UiDriver.h"

#include <memory>

using namespace platform;
using uitest::MakeTemplate;
using uitest::TestDialog;
using uitest::UiTest;

namespace {

// Builds one EDIT line of the template text. Only the id and the top edge vary. The line ends in a
// newline so that calls can be joined with + into a control list.
std::string edit(int id, int y) {
    return "EDIT " + std::to_string(id) + ", \"\", 10, " + std::to_string(y) +
           ", 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n";
}

// The members of a small editor: a text, two integers, a check box and a
// last unsigned field, exchanged in that order.
struct Members {
    // The starting values differ from each other and from what the rows below enter, so a member
    // still holding 11, 22 or 33 after a save shows that the exchange never reached it.
    std::string text = "t";
    LONG dx = 11;
    DWORD interval = 22;
    BOOL check = 0;
    DWORD height = 33;
};

// The exchange keeps a reference to m, not a copy, so the Members object must outlive the returned
// dialog. Each test therefore declares it before the dialog.
std::unique_ptr<TestDialog> MakeEditor(Members& m) {
    auto dlg = std::make_unique<TestDialog>(
        MakeTemplate(edit(10, 5) + edit(11, 20) + edit(12, 35) +
                     "BUTTON 13, \"Check\", 10, 50, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | "
                     "WS_CHILD | WS_VISIBLE\n" +
                     edit(14, 65)));
    // One list of calls serves both directions: loading writes the members into the controls, and
    // UpdateData(TRUE) reads them back. The order matters, because a failing field stops the save
    // and leaves the members after it untouched. MaxChars comes right after the Text of the same
    // member, so the text is already taken when its length is checked.
    dlg->exchange = [&m](DataExchange& dx) {
        dx.Text(10, m.text);
        dx.MaxChars(m.text, 5);
        dx.Text(11, m.dx);
        dx.Text(12, m.interval);
        dx.Check(13, m.check);
        dx.Text(14, m.height);
    };
    return dlg;
}

} // namespace

TEST_F(UiTest, LoadingFillsEveryControl) {
    Members m;
    m.check = 1;
    m.dx = -7;
    auto dlg = MakeEditor(m);
    host.QueueModal([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(10), "t");
        EXPECT_EQ(d.GetDlgItemText(11), "-7");
        EXPECT_EQ(d.GetDlgItemText(12), "22");
        EXPECT_EQ(d.IsDlgButtonChecked(13), 1u);
        EXPECT_EQ(d.GetDlgItemText(14), "33");
    });
    dlg->DoModal();
}

TEST_F(UiTest, SavingReadsIntegersAndStopsAtTheFirstBadField) {
    struct Case {
        std::string dx, interval, height;
        bool ok;
        int focus;           // field that fails, 0 when none
        std::string message; // the platform's message
        LONG dxAfter;
        DWORD intervalAfter, heightAfter;
    };
    // The numeric rows sit at the limits: 2147483648 is one above the largest LONG and 4294967296
    // one above the largest DWORD. Fields before the failing one keep their new value. With "4",
    // "-5", "1", dx becomes 4, interval fails and stays 22, and height is never read and stays 33.
    // Blanks around a number and a leading plus are accepted, but an empty field is not a number.
    const std::vector<Case> cases = {
        {"-5", "4294967295", "0", true, 0, "", -5, 4294967295u, 0},
        {" 12 ", "+3", "7", true, 0, "", 12, 3, 7},
        {"-2147483648", "0", "1", true, 0, "", -2147483648, 0, 1},
        {"abc", "1", "1", false, 11, "Please enter an integer.", 11, 22, 33},
        {"2147483648", "1", "1", false, 11, "Please enter an integer.", 11, 22, 33},
        {"4", "-5", "1", false, 12, "Please enter a positive integer.", 4, 22, 33},
        {"4", "4294967296", "1", false, 12, "Please enter a positive integer.", 4, 22, 33},
        {"4", "5", "1x", false, 14, "Please enter a positive integer.", 4, 5, 33},
        {"", "5", "1", false, 11, "Please enter an integer.", 11, 22, 33},
    };
    for (const Case& c : cases) {
        Members m;
        auto dlg = MakeEditor(m);
        // Starts as neither TRUE nor FALSE, so a modal action that never ran fails the comparison
        // below.
        BOOL saved = -1;
        // The host serves every row, so messages of the row before must go or the count of one
        // would not hold.
        host.messages.clear();
        host.QueueModal([&](CDialog& d) {
            d.SetDlgItemText(11, c.dx);
            d.SetDlgItemText(12, c.interval);
            d.SetDlgItemText(14, c.height);
            d.CheckDlgButton(13, 1);
            // No row fails at field 10. Focus that stays there therefore means success, and focus
            // found elsewhere was moved by the failing field.
            d.GotoDlgCtrl(10);
            saved = d.UpdateData(TRUE);
            EXPECT_EQ(d.GetFocusId(), c.ok ? 10 : c.focus) << c.dx << " " << c.interval;
        });
        dlg->DoModal();
        EXPECT_EQ(saved, c.ok ? TRUE : FALSE) << c.dx << " " << c.interval;
        EXPECT_EQ(m.dx, c.dxAfter) << c.dx;
        EXPECT_EQ(m.interval, c.intervalAfter) << c.interval;
        EXPECT_EQ(m.height, c.heightAfter) << c.height;
        // The check box stands between interval and height.
        EXPECT_EQ(m.check, (c.ok || c.focus == 14) ? 1 : 0) << c.dx << " " << c.interval;
        if (c.ok) {
            EXPECT_TRUE(host.messages.empty());
        } else {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.message);
            EXPECT_EQ(host.messages[0].icon(), MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(UiTest, LimitStopsTypingButNotTextThatIsSet) {
    Members m;
    m.text = "";
    auto dlg = MakeEditor(m);
    host.QueueModal([this, &m](CDialog& d) {
        const HWND e = d.GetDlgItem(10);
        // Eight characters are typed against a limit of five, so the last three are refused and
        // "abcde" remains.
        testsupport::Type(e, "abcdefgh");
        EXPECT_EQ(testsupport::ControlText(e), "abcde");
        EXPECT_TRUE(d.UpdateData(TRUE));
        EXPECT_EQ(m.text, "abcde");
        // Text the program puts there is shown whole and fails the next save,
        // with the text itself taken first.
        d.SetDlgItemText(10, "1234567");
        EXPECT_EQ(testsupport::ControlText(e), "1234567");
        // A valid new number placed after the text that is too long. The save stops at MaxChars
        // before it reaches field 11, so dx must still be 11 below.
        d.SetDlgItemText(11, "99");
        // Moves the focus away from the failing field, so that finding it on 10 afterwards proves
        // the save put it there.
        d.GotoDlgCtrl(12);
        EXPECT_FALSE(d.UpdateData(TRUE));
        EXPECT_EQ(m.text, "1234567");
        EXPECT_EQ(m.dx, 11);
        EXPECT_EQ(d.GetFocusId(), 10);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Enter no more than 5 characters.");
        // The failing field's text is selected as a whole, so the next typing replaces it.
        EXPECT_EQ(testsupport::SelectedText(e), testsupport::ControlText(e));
    });
    dlg->DoModal();
}

TEST_F(UiTest, OkSavesAndEndsOnlyWhenEveryFieldPasses) {
    Members m;
    auto dlg = MakeEditor(m);
    host.QueueModal([](CDialog& d) {
        d.SetDlgItemText(11, "x");
        // Return in an edit runs the default button. With "x" in field 11 the save fails and the
        // dialog stays open; with "8" the same key closes it.
        testsupport::PressKey(d.GetDlgItem(12), "Return");
        EXPECT_TRUE(d.IsOpen());
        d.SetDlgItemText(11, "8");
        testsupport::PressKey(d.GetDlgItem(12), "Return");
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dlg->DoModal(), IDOK);
    EXPECT_EQ(m.dx, 8);
    // OnOK is entered on both attempts. The failed save happens inside it and only keeps the
    // dialog from ending.
    EXPECT_EQ(dlg->calls, (std::vector<std::string>{"OnOK", "OnOK"}));
}

// The Win32 half of the tests' UI driver under wine, on a dialog the window
// manager makes from one of our templates: what each click, key and drop
// makes the dialog receive, and what the driver reads back. (The edit has
// no Ctrl+A of its own here: a test selects an edit's text by putting the
// focus in it, CDialog::GotoDlgCtrl.)

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Win32BackEnd.h"
#include "support/UiDriver.h"
#include "win32/DialogTemplateEx.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using platform::FromNative;
using platform::ToNative;
namespace ui = testsupport;

// Wine is told from Windows by an export that only its ntdll has. Under wine a missing or empty
// DISPLAY means no window can be made; on Windows the variable does not matter.
bool haveDisplay() {
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const char* display = std::getenv("DISPLAY");
    return !wine || (display != nullptr && *display != '\0');
}

// The order of the controls is the tab order the tests rely on: 100, 102, 50, 101, 1, 2. The ids,
// the number of push buttons and the place of edit 100 are repeated in the expectations below, so
// they change together.
const char* kTemplate =
    "DIALOG 7\nCAPTION \"Driven\"\nFONT 8, \"MS Shell Dlg\"\nSIZE 200, 120\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\nBEGIN\n"
    "EDIT 100, \"\", 10, 10, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | "
    "WS_VISIBLE\n"
    "EDIT 102, \"\", 10, 26, 100, 12, ES_PASSWORD | WS_BORDER | WS_TABSTOP | WS_CHILD | "
    "WS_VISIBLE\n"
    "LISTBOX 50, \"\", 120, 10, 70, 60, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_CHILD | "
    "WS_VISIBLE\n"
    "BUTTON 101, \"Other\", 10, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n"
    "BUTTON 1, \"OK\", 70, 90, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n"
    "BUTTON 2, \"Cancel\", 130, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n"
    "END\n";

// What the dialog received, in order: "cmd:<id>:<code>", "sys:<command>",
// "menu", "drop:<path>|<path>".
std::vector<std::string>* g_seen = nullptr;

// Asks for the UTF-8 length first and then fills a string of that size. The explicit input length
// keeps a terminator out of the result; empty text gives a length of 0 and an empty string.
std::string narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// The dialog procedure: it writes messages into the running test's list and returns TRUE for those
// it takes, which keeps the default handling from acting on them. The static pointer is how it
// reaches the fixture, and while that is null nothing is recorded.
INT_PTR CALLBACK recording(HWND, UINT message, WPARAM w, LPARAM) {
    if (g_seen == nullptr)
        return FALSE;
    switch (message) {
    // The list's focus codes are small numbers that buttons use with other meanings, so they are
    // dropped for id 50 only.
    case WM_COMMAND:
        // The focus and redraw notices of the edits and the list are left
        // out: what counts is the commands.
        if (HIWORD(w) == EN_SETFOCUS || HIWORD(w) == EN_KILLFOCUS || HIWORD(w) == EN_UPDATE ||
            (LOWORD(w) == 50 && (HIWORD(w) == LBN_SETFOCUS || HIWORD(w) == LBN_KILLFOCUS)))
            return TRUE;
        g_seen->push_back("cmd:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
        return TRUE;
    // The system uses the low four bits of the command itself, so they are masked off: 0xF063 is
    // recorded as 61536, the value of SC_CLOSE.
    case WM_SYSCOMMAND:
        // Taken here, so that no system menu loop starts.
        g_seen->push_back("sys:" + std::to_string(w & 0xFFF0));
        return TRUE;
    case WM_CONTEXTMENU:
        g_seen->push_back("menu");
        return TRUE;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(w);
        std::string paths;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The length returned leaves out the terminator, hence the extra character, which the
            // resize cuts off again: C:\a.bmp takes a buffer of 9 and ends as 8.
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), UINT(path.size())));
            paths += (i == 0 ? "" : "|") + narrow(path);
        }
        // Frees the drop's memory, so it comes after the last query.
        DragFinish(drop);
        g_seen->push_back("drop:" + paths);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

class UiDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay())
            GTEST_SKIP() << "no display for wine's windows";
        // Set before the dialog is made, so messages sent during creation are recorded too; a test
        // that compares the whole list after other actions clears it first.
        g_seen = &seen;
        dialog = make(nullptr);
        ASSERT_NE(dialog, nullptr) << GetLastError();
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
    }
    void TearDown() override {
        // The owned window goes first, because destroying its owner would destroy it as well and
        // leave a stale handle. Both are null after a skipped SetUp.
        for (HWND w : {owned, dialog})
            if (w != nullptr)
                DestroyWindow(w);
        // Last, since destroying the windows can still send messages to the procedure; after this
        // none can reach the list of a finished test.
        g_seen = nullptr;
    }

    // Makes a modeless dialog from the template, with no owner when `owner` is null. A template
    // that does not parse fails the test and gives null. A second call overwrites `words`, which
    // is only needed while the dialog is being created.
    HWND make(HWND owner) {
        auto parsed = platform::ParseDialogTemplate(kTemplate);
        EXPECT_TRUE(parsed.dialog.has_value()) << parsed.error;
        if (!parsed.dialog)
            return nullptr;
        words = platform::win32::BuildDialogTemplateEx(*parsed.dialog);
        return CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                          reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                                          recording, 0);
    }
public:
    // Public because the lambdas in the table of cases call these through a UiDriverTest
    // reference, which a derived test class may not do with protected members.
    platform::HWND item(int id) const { return FromNative(GetDlgItem(dialog, id)); }
    platform::HWND window() const { return FromNative(dialog); }

protected:

    std::vector<std::string> seen;
    std::vector<std::uint16_t> words;
    HWND dialog = nullptr;
    HWND owned = nullptr;
};

} // namespace

TEST_F(UiDriverTest, ClicksAndKeysReachTheDialogAsCommands) {
    const std::string cancel = std::to_string(IDCANCEL);
    struct Case {
        const char* what;
        void (*act)(UiDriverTest&);
        std::vector<std::string> seen;
    };
    // Each list is the whole of what the dialog may receive, so an extra message fails the case as
    // a lost one does. Return gives the default button's id, 1, and Escape gives IDCANCEL, 2,
    // though neither button has the focus.
    const std::vector<Case> cases = {
        {"click", [](UiDriverTest& t) { ui::Click(t.item(101)); }, {"cmd:101:0"}},
        {"Return in the edit", [](UiDriverTest& t) { ui::PressKey(t.item(100), "Return"); },
         {"cmd:1:0"}},
        {"Escape in the edit", [](UiDriverTest& t) { ui::PressKey(t.item(100), "Escape"); },
         {"cmd:2:0"}},
        {"Alt+Space", [](UiDriverTest& t) { ui::PressKey(t.item(100), "Alt+Space"); },
         {"sys:" + std::to_string(SC_KEYMENU)}},
        {"close box", [](UiDriverTest& t) { ui::CloseWindow(t.window()); },
         {"sys:" + std::to_string(SC_CLOSE)}},
        {"right click", [](UiDriverTest& t) { ui::RightClickAt(t.window(), {3, 3}); }, {"menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        c.act(*this);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(UiDriverTest, TypingEditsAndKeysSelectAndDelete) {
    // Five bytes of UTF-8 but four characters, the last one taking two bytes; hence four change
    // notices below.
    ui::Type(item(100), "abc\xC3\xA9");
    EXPECT_EQ(ui::ControlText(item(100)), "abc\xC3\xA9");
    // Each character changed the text once.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "cmd:100:" + std::to_string(EN_CHANGE)), 4);
    // The end is exclusive: 1 to 3 covers the characters at 1 and 2. Further down, 0 to -1 selects
    // everything.
    SendMessageW(GetDlgItem(dialog, 100), EM_SETSEL, 1, 3);
    EXPECT_EQ(ui::SelectedText(item(100)), "bc");
    ui::PressKey(item(100), "Delete");
    EXPECT_EQ(ui::ControlText(item(100)), "a\xC3\xA9");
    SendMessageW(GetDlgItem(dialog, 100), EM_SETSEL, 0, -1);
    EXPECT_EQ(ui::SelectedText(item(100)), "a\xC3\xA9");
    ui::Type(item(100), "z");
    EXPECT_EQ(ui::ControlText(item(100)), "z"); // typing replaces the selection

    ui::Type(item(102), "secret");
    EXPECT_TRUE(ui::IsPasswordEdit(item(102)));
    EXPECT_FALSE(ui::IsPasswordEdit(item(100)));
    EXPECT_EQ(ui::ControlText(item(102)), "secret");
    // The driver tells the stored text from what the screen shows: a password edit shows
    // something, but not the secret.
    EXPECT_NE(ui::ShownText(item(102)), "secret");
    EXPECT_EQ(ui::ShownText(item(102)).empty(), false);
}

TEST_F(UiDriverTest, TabMovesTheFocusAlongTheTabOrder) {
    SetFocus(GetDlgItem(dialog, 100));
    EXPECT_EQ(ui::FocusedControl(window()), item(100));
    EXPECT_EQ(ui::NextInTabOrder(item(100)), item(102));
    EXPECT_EQ(ui::NextInTabOrder(item(2)), item(100)); // round to the first
    ui::PressKey(item(100), "Tab");
    EXPECT_EQ(ui::FocusedControl(window()), item(102));
    // The list, 50, stands between 102 and 101 in the template, so disabling it makes 101 the next
    // stop.
    ui::SetEnabled(item(50), false);
    EXPECT_FALSE(ui::IsEnabled(item(50)));
    EXPECT_EQ(ui::NextInTabOrder(item(102)), item(101)); // the disabled list is skipped
    ui::SetEnabled(item(50), true);
    EXPECT_TRUE(ui::IsEnabled(item(50)));
}

TEST_F(UiDriverTest, ListItemsAreClickedAndDoubleClicked) {
    const HWND list = GetDlgItem(dialog, 50);
    for (const wchar_t* text : {L"one", L"two", L"three"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The list has no sorting style, so indexes follow the order of adding: 2 is "three" and 1 is
    // "two".
    ui::ClickListItem(item(50), 2);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    seen.clear();
    ui::DoubleClickListItem(item(50), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    // Counted rather than compared whole, as a double click may also report a change of selection.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "cmd:50:" + std::to_string(LBN_DBLCLK)), 1)
        << ::testing::PrintToString(seen);
}

TEST_F(UiDriverTest, FilesAreDroppedOnlyWhereTheyAreAccepted) {
    EXPECT_FALSE(ui::DropFiles(item(100), {"C:\\a.bmp"}));
    // The list has not been cleared, so this also requires that making and showing the dialog
    // recorded nothing.
    EXPECT_TRUE(seen.empty());
    DragAcceptFiles(dialog, TRUE);
    // Dropped on the edit but received by the dialog, the window that accepts files; the accented
    // name checks that paths survive the way through UTF-16.
    EXPECT_TRUE(ui::DropFiles(item(100), {"C:\\a.bmp", "C:\\b\xC3\xA9.json"}));
    EXPECT_EQ(seen, std::vector<std::string>{"drop:C:\\a.bmp|C:\\b\xC3\xA9.json"});
}

TEST_F(UiDriverTest, PlacesTextsAndOwnersAreTheWindowManagers) {
    // Edit 100 in dialog units: 10 + 100 = 110 and 10 + 12 = 22. The far edges may be a pixel off,
    // as place and size are rounded separately: at 15 pixels to 8 units, 10 and 12 become 19 and
    // 23, together 42, while 22 becomes 41.
    RECT expected{10, 10, 110, 22};
    MapDialogRect(dialog, &expected);
    const platform::RECT edit = ui::ControlRect(item(100));
    EXPECT_EQ(edit.left, expected.left);
    EXPECT_EQ(edit.top, expected.top);
    EXPECT_NEAR(edit.right, expected.right, 1);
    EXPECT_NEAR(edit.bottom, expected.bottom, 1);
    RECT client{};
    GetClientRect(dialog, &client);
    const platform::RECT c = ui::ClientRect(window());
    EXPECT_EQ(c.right, client.right);
    EXPECT_EQ(c.bottom, client.bottom);

    EXPECT_EQ(ui::ControlText(item(2)), "Cancel");
    EXPECT_EQ(ui::PushButtonCount(window()), 3u);
    EXPECT_TRUE(ui::IsShown(item(101)));
    ui::SetShown(item(101), false);
    EXPECT_FALSE(ui::IsShown(item(101)));
    ui::Destroy(item(101));
    EXPECT_EQ(GetDlgItem(dialog, 101), nullptr);
    EXPECT_EQ(ui::PushButtonCount(window()), 2u);

    // Kept in the fixture so that TearDown destroys it even when a later check fails.
    owned = make(dialog);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(ui::Owner(FromNative(owned)), window());
    EXPECT_EQ(ui::Owner(window()), nullptr);
    // Ties the test to the name of its own executable; renaming the program means changing this
    // too.
    EXPECT_EQ(ui::ProgramBaseName(), "windows_ui_driver_test");
}

// CDialog on the Win32 back end under wine: real windows and controls from a
// template of the test's own, run modally through the scripted host; input
// arrives as window messages into the dialog's own modal loop (posted from
// OnInitDialog, so the loop takes them in order). The window manager's
// macros stand for the layer's numbers of the same value (IDOK, BN_CLICKED).

// clang-format off: the layer's headers before <windows.h>, which makes
// macros of the names WindowDefs.h declares.
#include "platform/CodePage.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WindowDefs.h"
#include "res/ResourceIds.h"
#include "support/ScriptedUiHost.h"

#include "win32/WindowsApi.h"
#include "platform/ui/Win32BackEnd.h"
#include <shlobj.h> // DROPFILES

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
// clang-format on

namespace {

using platform::CDialog;
using platform::FromNative;
using platform::ToNative;

// These numbers must agree with the digits in kTemplate, which can't use the names. IDC_OPEN and
// IDC_SAVE_AS have no control there: they exist only as commands for the accelerators to send.
constexpr int IDC_NAME = 1001, IDC_COUNT = 1002, IDC_FLAG = 1003, IDC_LIST = 1004, IDC_A1 = 1011,
              IDC_A2 = 1012, IDC_B1 = 1021, IDC_B2 = 1022, IDC_NOTE = 1030, IDC_OPEN = 1040,
              IDC_SAVE_AS = 1041;
// Windows keeps the low four bits of a system command's id for itself, so an item added to the
// system menu needs an id that leaves them zero, as 0x10 does.
constexpr platform::UINT IDM_ABOUT = 0x10;

// The order of the controls matters. WS_GROUP on 1011 and on 1021 starts a radio group each, and
// 1012 and 1022 join the group before them only because they follow without the style.
constexpr const char* kTemplate = R"(DIALOG IDD_TEST 900
CAPTION "Test dialog"
FONT 8, "MS Sans Serif"
SIZE 220, 150
STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
BEGIN
    EDIT 1001, "", 10, 10, 100, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL
    EDIT 1002, "", 10, 26, 40, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP
    BUTTON 1003, "Flag", 60, 26, 40, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX
    LISTBOX 1004, "", 120, 10, 90, 40, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY
    BUTTON 1011, "A1", 10, 44, 30, 10, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON
    BUTTON 1012, "A2", 45, 44, 30, 10, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON
    BUTTON 1021, "B1", 10, 58, 30, 10, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON
    BUTTON 1022, "B2", 45, 58, 30, 10, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON
    STATIC 1030, "Note", 10, 74, 100, 10, WS_CHILD | WS_VISIBLE | SS_LEFT
    BUTTON 1, "OK", 110, 130, 50, 14, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON
    BUTTON 2, "Cancel", 165, 130, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON
END
)";

platform::DialogTemplate testTemplate() {
    auto parsed = platform::ParseDialogTemplate(kTemplate);
    EXPECT_TRUE(parsed.dialog.has_value()) << parsed.error;
    return *parsed.dialog;
}

// Wine creates windows only on an X display (cross-build.sh gives its tests
// a virtual one); Windows itself always has its desktop.
bool haveDisplay() {
    // Wine's ntdll exports this function and that of Windows does not, so finding it tells the two
    // apart at run time.
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty counts as no display.
    return !wine || (display != nullptr && *display != '\0');
}

// A dialog whose OnInitDialog runs the test's `init` after the exchange, and
// that counts the commands and system commands it gets.
class TestDlg : public CDialog {
public:
    // The handlers capture `id` and `code` by value, since the loop's variables are gone when a
    // command arrives. An id left out here, such as IDC_COUNT, sends its notifications without a
    // trace in `commands`.
    TestDlg() : CDialog(testTemplate()) {
        for (int id : {IDC_NAME, IDC_FLAG, IDC_A1, IDC_A2, IDC_B1, IDC_OPEN, IDC_SAVE_AS})
            for (platform::UINT code : {BN_CLICKED, EN_CHANGE})
                MapCommand(id, code, [this, id, code] { commands.push_back({id, code}); });
        MapCommand(IDC_LIST, LBN_SELCHANGE, [this] {
            commands.push_back({IDC_LIST, LBN_SELCHANGE});
        });
    }

    // The starting values differ from what the tests type ("second", -12, checked), so a run that
    // saves can be told from one that does not.
    std::string m_name = "first";
    platform::LONG m_count = 7;
    platform::BOOL m_flag = FALSE;
    // May stay empty: a test can leave the run to the scripted host instead.
    std::function<void(TestDlg&)> init;
    // Control id and notification code, in the order of arrival. Tests filter this list, because
    // loading the edit adds an EN_CHANGE of its own.
    std::vector<std::pair<int, platform::UINT>> commands;
    std::vector<platform::UINT> sysCommands;
    std::vector<std::pair<int, std::vector<std::string>>> drops;

    // The base class goes first: it loads the members into the controls, so `init` finds them
    // filled and whatever it types is not overwritten.
    platform::BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (init)
            init(*this);
        return TRUE;
    }
    // One function serves both directions, loading the controls and saving them on OK. The limit
    // of 8 also becomes the edit's own typing limit, which a test below reads back.
    void DoDataExchange(platform::DataExchange& dx) override {
        dx.Text(IDC_NAME, m_name);
        dx.MaxChars(m_name, 8);
        dx.Text(IDC_COUNT, m_count);
        dx.Check(IDC_FLAG, m_flag);
    }
    // Recorded before the base class acts, so a command that ends the dialog is noted too.
    void OnSysCommand(platform::UINT id, platform::LONG param) override {
        sysCommands.push_back(id);
        CDialog::OnSysCommand(id, param);
    }
    // The id is that of the edit under the point of the drop, or 0 if there is none.
    void OnDropFiles(int controlId, const std::vector<std::string>& paths) override {
        drops.emplace_back(controlId, paths);
    }

    ::HWND hwnd() const { return ToNative(Window()); }
    ::HWND item(int id) const { return ToNative(GetDlgItem(id)); }
};

// wchar_t is 16 bits wide on Windows, so the UTF-16 units are copied one to one, surrogate pairs
// included.
std::wstring wide(const std::string& utf8) {
    const std::u16string u = platform::SystemToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

// Sent, not posted: the call returns once the control has taken the text, so the temporary string
// lives long enough. An edit answers with EN_CHANGE, as it does for typing.
void setText(::HWND control, const std::string& text) {
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
}

// Posts a key press to `target`, with the modifiers held as the thread's
// key state says while the loop takes it.
void postKey(::HWND target, int key, bool control = false, bool shift = false) {
    // The present state is read first so that only Ctrl and Shift change; 0x80 is the bit for a
    // key held down. The state is set at once but the key is only posted, so the modifiers must
    // stay set until the loop has taken it. releaseModifiers() clears them afterwards.
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = control ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    PostMessageW(target, WM_KEYDOWN, WPARAM(key), 1);
    // The two top bits mark a key that was down and is now let go.
    PostMessageW(target, WM_KEYUP, WPARAM(key), LPARAM(0xC0000001));
}

// The key state belongs to the thread, not to a dialog, so modifiers left held would carry over
// into the next dialog or test.
void releaseModifiers() {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_SHIFT] = 0;
    SetKeyboardState(state);
}

class WindowsCDialog : public ::testing::Test {
protected:
    // A skip here keeps the test's body from running; TearDown still runs.
    void SetUp() override {
        if (!haveDisplay())
            GTEST_SKIP() << "no display for wine's windows";
    }
    void TearDown() override { releaseModifiers(); }
    // Made anew for each test, so queued answers and recorded runs do not pass from one test to
    // another, though they do add up over the cases within one.
    testsupport::ScriptedUiHost host;
};

TEST_F(WindowsCDialog, KeysAndTheCloseBoxEndTheRunThroughTheExchange) {
    struct Case {
        const char* name;
        std::function<void(TestDlg&)> end;
        int result;
        bool saved;
    };
    // Each `end` posts its message, because it is called from OnInitDialog, before the modal loop
    // runs. The loop then takes it after everything `init` did directly.
    const Case cases[] = {
        {"Enter in the edit", [](TestDlg& d) { postKey(d.item(IDC_NAME), VK_RETURN); }, IDOK, true},
        {"Escape", [](TestDlg& d) { postKey(d.item(IDC_NAME), VK_ESCAPE); }, IDCANCEL, false},
        {"the close box", [](TestDlg& d) { PostMessageW(d.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); },
         IDCANCEL, false},
        {"a click on OK", [](TestDlg& d) { PostMessageW(d.item(IDOK), BM_CLICK, 0, 0); }, IDOK,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg;
        bool loaded = false;
        dlg.init = [&](TestDlg& d) {
            loaded = d.GetDlgItemText(IDC_NAME) == "first" && d.GetDlgItemText(IDC_COUNT) == "7";
            setText(d.item(IDC_NAME), "second");
            setText(d.item(IDC_COUNT), "-12");
            SendMessageW(d.item(IDC_FLAG), BM_CLICK, 0, 0);
            c.end(d);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(dlg.m_name, c.saved ? "second" : "first");
        EXPECT_EQ(dlg.m_count, c.saved ? -12 : 7);
        EXPECT_EQ(dlg.m_flag, c.saved ? TRUE : FALSE);
        // The typed text and the click reached their handlers, once each.
        const std::vector<std::pair<int, platform::UINT>> expected = {{IDC_NAME, EN_CHANGE},
                                                                      {IDC_FLAG, BN_CLICKED}};
        // With one EN_CHANGE from loading, `got` is {name, name, flag}. Only its last two entries,
        // the typed text and the click, are compared, so the number of changes made by loading
        // does not matter.
        std::vector<std::pair<int, platform::UINT>> got;
        for (const auto& command : dlg.commands)
            if (command.first == IDC_NAME || command.first == IDC_FLAG)
                got.push_back(command);
        // The exchange's loading sets the edit too (one EN_CHANGE before).
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(std::vector(got.end() - 2, got.end()), expected);
        // Once the run is over, the object no longer holds a window.
        EXPECT_EQ(dlg.Window(), nullptr);
    }
}

TEST_F(WindowsCDialog, EndDialogInOnInitDialogEndsBeforeTheWindowShows) {
    TestDlg dlg;
    // Starts as true so that the test fails if `init` never runs.
    bool visible = true;
    bool ranWhenShown = false;
    dlg.init = [&](TestDlg& d) {
        // Queued before the end of the run, yet it must be dropped, since the window is never
        // shown.
        d.RunWhenShown([&] { ranWhenShown = true; });
        d.EndDialog(42);
        visible = IsWindowVisible(d.hwnd()) != FALSE;
    };
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_FALSE(visible);
    EXPECT_FALSE(ranWhenShown);
}

TEST_F(WindowsCDialog, RunWhenShownRunsInTheLoopWithTheWindowOnTheScreen) {
    TestDlg dlg;
    bool visibleThen = false;
    // Queued before DoModal(), which takes up the callback and then ends with 77. `init` stays
    // empty here.
    host.QueueModal(
        [&](CDialog& d) { visibleThen = IsWindowVisible(ToNative(d.Window())) != FALSE; }, 77);
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_TRUE(visibleThen);
    ASSERT_EQ(host.modalRuns.size(), 1u);
    EXPECT_EQ(host.modalRuns[0].caption, "Test dialog");
}

TEST_F(WindowsCDialog, AutomaticRadioButtonsUncheckOnlyTheirOwnGroup) {
    TestDlg dlg;
    std::vector<platform::UINT> states;
    dlg.init = [&](TestDlg& d) {
        // Checked by the program, not by a click, so B1 must not appear among the clicks below
        // although its handler is mapped.
        d.CheckDlgButton(IDC_B1, 1);
        for (int id : {IDC_A1, IDC_A2}) {
            SendMessageW(d.item(id), BM_CLICK, 0, 0);
            for (int other : {IDC_A1, IDC_A2, IDC_B1, IDC_B2})
                states.push_back(d.IsDlgButtonChecked(other));
        }
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    // Four states after each click, in the order A1, A2, B1, B2: the click on A1 gives 1, 0, 1, 0
    // and the one on A2 gives 0, 1, 1, 0. B1 stays checked throughout.
    EXPECT_EQ(states, (std::vector<platform::UINT>{1, 0, 1, 0, 0, 1, 1, 0}));
    const std::vector<std::pair<int, platform::UINT>> clicks = {{IDC_A1, BN_CLICKED},
                                                                {IDC_A2, BN_CLICKED}};
    std::vector<std::pair<int, platform::UINT>> got;
    for (const auto& command : dlg.commands)
        if (command.second == BN_CLICKED)
            got.push_back(command);
    EXPECT_EQ(got, clicks);
}

TEST_F(WindowsCDialog, SortedListKeepsCaseBlindOrderAndTellsSelectionChanges) {
    TestDlg dlg;
    std::vector<int> at;
    std::vector<std::string> texts;
    // Neither a valid index nor the -1 that stands for no selection, so a value never set would
    // show.
    int selected = -2;
    dlg.init = [&](TestDlg& d) {
        for (const char* text : {"beta", "Alpha", "gamma", "alpha", "Ärger"})
            at.push_back(d.AddString(IDC_LIST, text));
        for (int i = 0; i < d.GetCount(IDC_LIST); ++i)
            texts.push_back(d.GetListText(IDC_LIST, i));
        // Here a selection made by the program is told to the dialog, while a plain LB_SETCURSEL
        // message sends no LBN_SELCHANGE.
        d.SetCurSel(IDC_LIST, 2);
        d.SetCurSel(IDC_LIST, 2); // no change: not told again
        selected = d.GetCurSel(IDC_LIST);
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    // Each index is the place at the time of adding: "beta" 0, "Alpha" 0 before it, "gamma" 2,
    // "alpha" 1 behind its equal "Alpha", "Ärger" 4 behind all the unaccented texts.
    EXPECT_EQ(at, (std::vector<int>{0, 0, 2, 1, 4}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma", "Ärger"}));
    EXPECT_EQ(selected, 2);
    const std::vector<std::pair<int, platform::UINT>> told = {{IDC_LIST, LBN_SELCHANGE}};
    std::vector<std::pair<int, platform::UINT>> got;
    for (const auto& command : dlg.commands)
        if (command.first == IDC_LIST)
            got.push_back(command);
    EXPECT_EQ(got, told);
}

TEST_F(WindowsCDialog, TypingLimitStopsTypingButNotTheProgramsText) {
    TestDlg dlg;
    LRESULT limit = 0;
    std::string kept;
    dlg.init = [&](TestDlg& d) {
        limit = SendMessageW(d.item(IDC_NAME), EM_GETLIMITTEXT, 0, 0);
        // 17 characters against a limit of 8: the limit holds for typing only, so the text must
        // come back whole.
        d.SetDlgItemText(IDC_NAME, "longer than eight");
        kept = d.GetDlgItemText(IDC_NAME);
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    EXPECT_EQ(limit, 8);
    EXPECT_EQ(kept, "longer than eight");
}

TEST_F(WindowsCDialog, FitTextHeightGrowsTheDialogForALongTextAndGivesTheRoomBack) {
    TestDlg dlg;
    int base = 0, grown = 0, back = 0, labelGrown = 0;
    dlg.init = [&](TestDlg& d) {
        base = d.GetClientRect().bottom;
        std::string text;
        // 440 characters in a label 100 dialog units wide, enough to wrap over many lines.
        for (int i = 0; i < 40; ++i)
            text += "many words ";
        d.SetDlgItemText(IDC_NOTE, text);
        d.FitTextHeight(IDC_NOTE);
        grown = d.GetClientRect().bottom;
        RECT r{};
        GetWindowRect(d.item(IDC_NOTE), &r);
        labelGrown = r.bottom - r.top;
        d.SetDlgItemText(IDC_NOTE, "short");
        d.FitTextHeight(IDC_NOTE);
        back = d.GetClientRect().bottom;
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    const int lineHeight = dlg.BaseUnits().y;
    EXPECT_GT(labelGrown, 4 * lineHeight);
    // The dialog grows by what the label gained, not by its whole height, hence the allowance of
    // two lines for the room it had before.
    EXPECT_GE(grown - base, labelGrown - 2 * lineHeight);
    EXPECT_EQ(back, base);
}

TEST_F(WindowsCDialog, AcceleratorsSendTheirCommandWhicheverControlHasTheFocus) {
    struct Case {
        int key;
        bool control, shift;
        std::vector<std::pair<int, platform::UINT>> commands;
    };
    const Case cases[] = {
        {'O', true, false, {{IDC_OPEN, BN_CLICKED}}},
        {'S', true, true, {{IDC_SAVE_AS, BN_CLICKED}}},
        {'S', true, false, {}}, // Ctrl+S alone is not Ctrl+Shift+S
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TestDlg dlg;
        dlg.init = [&](TestDlg& d) {
            d.AddAccelerator("Ctrl+O", IDC_OPEN);
            d.AddAccelerator("Ctrl+Shift+S", IDC_SAVE_AS);
            // The focus goes to a control that has nothing to do with either accelerator, and the
            // key is posted to that control.
            d.GotoDlgCtrl(IDC_COUNT);
            postKey(d.item(IDC_COUNT), c.key, c.control, c.shift);
            // Ends the run from inside the loop, so that the posted key can be handled first.
            d.RunWhenShown([&d] { d.EndDialog(IDOK); });
        };
        dlg.DoModal();
        std::vector<std::pair<int, platform::UINT>> got;
        for (const auto& command : dlg.commands)
            if (command.second == BN_CLICKED)
                got.push_back(command);
        EXPECT_EQ(got, c.commands);
        releaseModifiers();
    }
}

TEST_F(WindowsCDialog, SystemMenuItemsReachOnSysCommand) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"Alt+Space", WM_SYSCOMMAND, SC_KEYMENU, ' '},
        {"the caption's menu", WM_SYSCOMMAND, SC_MOUSEMENU, 0},
        {"a right-click on the dialog", WM_CONTEXTMENU, 0, MAKELPARAM(5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg;
        // The host answers the menu with this choice, so none waits on the screen for a user. It
        // must be queued before the run.
        host.QueueMenuChoice(IDM_ABOUT);
        dlg.init = [&](TestDlg& d) {
            platform::SystemMenu* menu = d.GetSystemMenu(FALSE);
            ASSERT_NE(menu, nullptr);
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUT, "&About Test...");
            // WM_CONTEXTMENU carries the window's handle, which is not known until the dialog
            // exists, so the table holds 0 in its place.
            const WPARAM w =
                c.message == WM_CONTEXTMENU ? reinterpret_cast<WPARAM>(d.hwnd()) : c.wParam;
            PostMessageW(d.hwnd(), c.message, w, c.lParam);
            d.RunWhenShown([&d] { d.EndDialog(IDOK); });
        };
        // The host keeps the menus of the earlier cases, so the test compares with the count
        // before this run.
        const std::size_t menusBefore = host.menus.size();
        dlg.DoModal();
        ASSERT_EQ(host.menus.size(), menusBefore + 1);
        EXPECT_EQ(host.menus.back().back().text, "&About Test...");
        // Only the chosen item arrives: the SC_KEYMENU or SC_MOUSEMENU that opened the menu must
        // not be passed on as well.
        EXPECT_EQ(dlg.sysCommands, std::vector<platform::UINT>{IDM_ABOUT});
    }
}

// A WM_DROPFILES handle as the shell makes one: DROPFILES, then the wide
// paths, each ended by a zero, and one zero more.
HDROP makeDrop(POINT at, const std::vector<std::string>& paths) {
    // For the paths "a" and "b" the list is a, 0, b, 0, 0. The last zero is an empty path, which
    // marks the end.
    std::wstring list;
    for (const std::string& p : paths)
        list += wide(p) + L'\0';
    list += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset in bytes from the start of the structure to the list, which follows it directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    // FALSE says that the point is in client coordinates, so callers must convert a screen
    // position first.
    drop->fNC = FALSE;
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Nothing here frees the memory: the handle goes out with the message.
    return static_cast<HDROP>(memory);
}

TEST_F(WindowsCDialog, DroppedFilesArriveWithTheEditUnderThePointInUtf8) {
    struct Case {
        const char* name;
        bool accept;
        bool onEdit;
        std::vector<std::pair<int, std::vector<std::string>>> drops;
    };
    const std::vector<std::string> paths = {"C:\\Stile\\blå.json", "C:\\a b\\c.png"};
    const Case cases[] = {
        {"on the edit", true, true, {{IDC_NAME, paths}}},
        {"beside the controls", true, false, {{0, paths}}},
        {"not accepted", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg;
        dlg.init = [&](TestDlg& d) {
            d.DragAcceptFiles(c.accept ? TRUE : FALSE);
            POINT at{5, 5}; // the dialog's margin
            if (c.onEdit) {
                RECT r{};
                GetWindowRect(d.item(IDC_NAME), &r);
                // The middle of the edit in screen coordinates, turned into the dialog's client
                // coordinates for makeDrop().
                at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                ScreenToClient(d.hwnd(), &at);
            }
            // Posted even where drops are not accepted, to show that the dialog then reports none.
            PostMessageW(d.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(at, paths)), 0);
            d.RunWhenShown([&d] { d.EndDialog(IDOK); });
        };
        dlg.DoModal();
        EXPECT_EQ(dlg.drops, c.drops);
    }
}

TEST_F(WindowsCDialog, TheProgramIconHasItsTwoSizesAsWindowManagerIcons) {
    platform::HICON icon = platform::LoadIcon(res::IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    for (int size : {32, 16}) {
        SCOPED_TRACE(size);
        ::HICON native = platform::win32::NativeIcon(icon, size);
        ASSERT_NE(native, nullptr);
        // The same handle comes back for the same size, so a caller must not destroy it.
        EXPECT_EQ(platform::win32::NativeIcon(icon, size), native); // made once
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(native, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        // GetIconInfo makes copies of both bitmaps, which belong to the caller; the icon itself is
        // left alone.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    EXPECT_EQ(platform::LoadIcon(999), nullptr);
}

} // namespace

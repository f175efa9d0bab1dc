// The Win32 UI host with a dialog of the layer under wine: window timers
// through the real host, the preview pane in the dialog's client area and
// the browse button beside an edit.

#include "platform/ui/BrowseEdit.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PreviewPane.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"
#include "platform/ui/Win32BackEnd.h"
#include "win32/PreviewWindow.h"
#include "win32/WideText.h"
#include "WineWindows.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#undef GetOpenFileName
#undef GetSaveFileName
#undef MessageBox

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// Opens real dialogs of the layer with DoModal and examines their native windows while they exist,
// mostly from OnInitDialog. The dialogs are built from hostTemplate and end themselves, from
// OnInitDialog or from a timer, so nobody has to click. Expectations inside a dialog class
// therefore run during DoModal, and the test body checks what is left once the window is gone.
// Positions are compared in the parent's client coordinates, which is what placeOf returns.
// Without a display the tests are skipped.
RECT placeOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // GetWindowRect answers in screen coordinates. A RECT is laid out as two points, so one call
    // maps both corners.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<::POINT*>(&r), 2);
    return r;
}

// The ids matter to the dialogs below: 100 is the edit that BrowseEdit attaches to, and 1 is the
// button it must refuse.
platform::DialogTemplate hostTemplate() {
    platform::DialogTemplate t;
    t.caption = "Host dialog";
    t.cx = 200;
    t.cy = 100;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU |
              DS_SETFONT | DS_MODALFRAME;
    platform::ControlTemplate edit;
    edit.kind = platform::ControlKind::Edit;
    edit.id = 100;
    edit.x = 7;
    edit.y = 7;
    edit.cx = 150;
    edit.cy = 14;
    edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                 WS_BORDER | ES_AUTOHSCROLL;
    t.controls.push_back(edit);
    platform::ControlTemplate ok;
    ok.kind = platform::ControlKind::Button;
    ok.id = 1; // IDOK
    ok.text = "OK";
    ok.x = 143;
    ok.y = 79;
    ok.cx = 50;
    ok.cy = 14;
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
               BS_DEFPUSHBUTTON;
    t.controls.push_back(ok);
    return t;
}

// Answers the open dialog with `answer` and keeps what it was asked; every
// other call fails the test.
class OpenAnswer : public platform::UiHost {
public:
    explicit OpenAnswer(std::string answer) : m_answer(std::move(answer)) {}
    std::vector<platform::FileDialogRequest> asked;

    std::optional<std::string> GetOpenFileName(const platform::FileDialogRequest& r) override {
        // The request is copied, because the test looks at it after the click has been dealt with
        // and the caller's object may be gone.
        asked.push_back(r);
        return m_answer;
    }
    int MessageBox(platform::HWND, const std::string& text, const std::string&, platform::UINT,
                   const std::string&) override {
        ADD_FAILURE() << "message box: " << text;
        return 2;
    }
    std::optional<std::string> GetSaveFileName(const platform::FileDialogRequest&) override {
        ADD_FAILURE() << "save dialog";
        return std::nullopt;
    }
    platform::UINT TrackPopupMenu(platform::HWND, const std::vector<platform::MenuItem>&,
                                  const platform::POINT&) override {
        ADD_FAILURE() << "popup menu";
        return 0;
    }
    // Hands the dialog its own loop, so this host adds nothing to a modal run.
    int RunModal(platform::CDialog& dialog) override { return dialog.RunModalLoop(); }
    std::unique_ptr<platform::ProgressWindow> BeginProgress(platform::HWND, const std::string&,
                                                            unsigned) override {
        ADD_FAILURE() << "progress window";
        return nullptr;
    }
    bool StartTimer(platform::CDialog&, platform::UINT, platform::UINT) override { return false; }
    bool StopTimer(platform::CDialog&, platform::UINT) override { return false; }
    void StopAllTimers(platform::CDialog&) override {}
    bool OpenDocument(const std::string&) override { return false; }

private:
    std::string m_answer;
};

// Two timers run side by side. The first kills itself on its third tick, while the second goes on
// to its tenth and ends the dialog, which leaves time for a late tick of the first to show up.
class TimerDialog : public platform::CDialog {
public:
    TimerDialog() : CDialog(hostTemplate()) {}
    int ticks1 = 0;
    int ticks2 = 0;
    int ticks1AfterKill = 0;
    bool killed = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // SetTimer answers with the timer's id, and with 0 when it fails.
        EXPECT_EQ(SetTimer(1, 10), 1u);
        EXPECT_EQ(SetTimer(2, 10), 2u);
        return TRUE;
    }
    void OnTimer(platform::UINT id) override {
        if (id == 1) {
            // Ticks after the kill are counted apart from the others. KillTimer in Windows does
            // not take back a WM_TIMER already in the queue, and the test demands that none gets
            // through.
            if (killed)
                ++ticks1AfterKill;
            else if (++ticks1 == 3) {
                EXPECT_TRUE(KillTimer(1));
                killed = true;
            }
        } else if (id == 2 && ++ticks2 == 10) {
            EndDialog(IDOK);
        }
    }
};

TEST(WindowsHostDialog, WindowTimersTickTheDialogUntilKilled) {
    if (!wintest::HaveDisplay())
        GTEST_SKIP() << "no display for wine's windows";
    TimerDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ticks1, 3);
    EXPECT_EQ(dialog.ticks1AfterKill, 0);
    EXPECT_EQ(dialog.ticks2, 10);
    // The window went when DoModal returned, although the dialog object is still there.
    EXPECT_EQ(dialog.SetTimer(3, 10), 0u) << "no window, no timer";
}

class PaneDialog : public platform::CDialog {
public:
    PaneDialog() : CDialog(hostTemplate()) {}
    // A weak reference: the window keeps the pane alive, and this member only observes whether it
    // still exists.
    platform::PreviewPaneRef pane;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Left, top, right and bottom, not a size: the pane is 100 wide and 50 high.
        pane = platform::CreatePreviewPane(*this, {10, 40, 110, 90});
        // Held in a local, so it is released when OnInitDialog returns. Kept in a member, it would
        // stop the pane from expiring with the window.
        auto shown = pane.lock();
        EXPECT_TRUE(shown);
        if (shown) {
            HWND window = platform::win32::PaneWindow(*shown);
            EXPECT_EQ(GetParent(window), platform::ToNative(ClientArea()));
            const RECT r = placeOf(window);
            EXPECT_EQ(r.left, 10);
            EXPECT_EQ(r.top, 40);
            EXPECT_EQ(r.right, 110);
            EXPECT_EQ(r.bottom, 90);
        }
        EndDialog(IDOK);
        return TRUE;
    }
};

TEST(WindowsHostDialog, PreviewPaneLivesInTheClientAreaAndGoesWithTheWindow) {
    if (!wintest::HaveDisplay())
        GTEST_SKIP() << "no display for wine's windows";
    PaneDialog dialog;
    EXPECT_FALSE(platform::CreatePreviewPane(dialog, {0, 0, 10, 10}).lock()) << "no window yet";
    dialog.DoModal();
    EXPECT_TRUE(dialog.pane.expired());
}

class BrowseDialog : public platform::CDialog {
public:
    // The folder must end in a backslash, since the name is simply appended to it.
    BrowseDialog(std::string folder, std::string name)
        : CDialog(hostTemplate()), m_existing(folder + name), m_name(name) {}
    platform::BrowseEdit browse;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        HWND edit = platform::ToNative(GetDlgItem(100));
        // Measured before Attach, which narrows the edit to make room for the button.
        const RECT before = placeOf(edit);
        EXPECT_FALSE(browse.Attach(1, *this)) << "not an edit";
        EXPECT_TRUE(browse.Attach(100, *this));
        HWND button = platform::ToNative(browse.Button());
        EXPECT_EQ(platform::ToNative(browse.Edit()), edit);
        EXPECT_EQ(platform::ToNative(GetDlgItem(browse.ButtonId())), button);
        EXPECT_EQ(browse.ButtonId(), 32767);
        EXPECT_EQ(wintest::TextOf(button), "...");
        const RECT narrowed = placeOf(edit);
        const RECT beside = placeOf(button);
        // The 26 are the button's 25 plus a gap of 1. With the edit's right side at 300 before, it
        // now ends at 274 and the button runs from 275 to 300.
        EXPECT_EQ(narrowed.right, before.right - 26);
        EXPECT_EQ(beside.right, before.right);
        EXPECT_EQ(beside.right - beside.left, 25);
        EXPECT_EQ(beside.top, before.top);
        EXPECT_EQ(beside.bottom, before.bottom);
        EXPECT_EQ(GetWindow(edit, GW_HWNDNEXT), button) << "next in the tab order";

        // The button follows the edit.
        EnableWindow(edit, FALSE);
        // The edit was disabled directly and the button was not touched, so the attached object
        // has to notice the change by itself.
        EXPECT_FALSE(IsWindowEnabled(button));
        EnableWindow(edit, TRUE);
        EXPECT_TRUE(IsWindowEnabled(button));
        ShowWindow(edit, SW_HIDE);
        // The style bit is read because IsWindowVisible also looks at the parents, and a dialog
        // still in OnInitDialog need not be shown yet.
        EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE, 0);
        ShowWindow(edit, SW_SHOW);
        EXPECT_NE(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE, 0);

        // A click opens the file dialog from the edit's file; OK puts the
        // chosen path into the edit.
        SetWindowTextW(edit, Wide(m_existing).c_str());
        OpenAnswer host("C:\\chosen\\picture.bmp");
        // The host is shared by the whole program, so the previous one is kept and put back right
        // after the click.
        platform::UiHost* previous = platform::SetHost(&host);
        browse.Title = "Pick a picture";
        browse.Filter = "BMP files (*.bmp)|*.bmp||";
        // Sent, not posted: the call returns once the click is handled, so the edit is filled and
        // the old host can return on the next line.
        SendMessageW(button, BM_CLICK, 0, 0);
        platform::SetHost(previous);
        EXPECT_EQ(host.asked.size(), 1u);
        // The count was checked without stopping the test, and front() of an empty vector is
        // undefined.
        if (!host.asked.empty()) {
            const platform::FileDialogRequest& r = host.asked.front();
            EXPECT_EQ(r.owner, Window());
            EXPECT_EQ(r.title, "Pick a picture");
            EXPECT_EQ(r.filter, "BMP files (*.bmp)|*.bmp||");
            EXPECT_EQ(r.initialFile, m_existing);
            // The starting folder comes without a trailing backslash: for C:\\Temp\\a.bmp it is
            // C:\\Temp.
            EXPECT_EQ(r.initialDir + "\\" + m_name, m_existing);
        }
        EXPECT_EQ(wintest::TextOf(edit), "C:\\chosen\\picture.bmp");
        EndDialog(IDOK);
        return TRUE;
    }

private:
    std::string m_existing;
    std::string m_name;
};

TEST(WindowsHostDialog, BrowseButtonSitsBesideTheEditAndFillsItFromTheFileDialog) {
    if (!wintest::HaveDisplay())
        GTEST_SKIP() << "no display for wine's windows";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run at the same time off each other's file.
    const std::string name = "tessaly browse " + std::to_string(GetCurrentProcessId()) + ".bmp";
    // GetTempPathW ends its answer with a backslash, so the name follows directly.
    const std::string existing = Narrow(temp) + name;
    HANDLE file = CreateFileW(Wide(existing).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    {
        // The inner block destroys the dialog before the file it was pointed at is deleted.
        BrowseDialog dialog(Narrow(temp), name);
        dialog.DoModal();
        // The BrowseEdit outlives the window, so it must have dropped its handles; old ones could
        // be reused by Windows for another window.
        EXPECT_EQ(dialog.browse.Edit(), nullptr) << "gone with the window";
        EXPECT_EQ(dialog.browse.Button(), nullptr);
    }
    DeleteFileW(Wide(existing).c_str());
}

} // namespace

// The Win32 UI host under wine, without a dialog of the layer: the file
// filters, the progress window, the thread timers, the preview pane's
// window, the message box and the popup menu. The modal ones are answered
// by a thread that waits for their window and posts what a user would do.

#include "FileFilter.h"
#include "dib/DibToDevice.h"
#include "platform/DeviceContext.h"
#include "platform/ui/PreviewPane.h"
#include "platform/ui/WindowDefs.h"
#include "win32/HostWindows.h"
#include "win32/PreviewWindow.h"
#include "win32/ThreadTimers.h"
#include "win32/WideText.h"
#include "WineWindows.h"

#include <atomic>
#include <chrono>
#include <commctrl.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::win32::Narrow;

// Delivers this thread's messages for `ms` milliseconds, or until `done`.
void pumpFor(int ms, const std::function<bool()>& done = [] { return false; }) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    while (GetTickCount64() < end && !done()) {
        // Waits 5 ms at most, so `done` is looked at again soon even when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        // Empties the queue before waiting again. MsgWaitForMultipleObjects wakes for new input,
        // and a message already seen but left in the queue would not wake it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// A thread that waits (at most 10 s) for a window that `find` names and
// then does to it what `act` says; joined when the object goes.
class Answer {
public:
    Answer(std::function<HWND()> find, std::function<void(HWND)> act)
        : m_thread([this, find = std::move(find), act = std::move(act)] {
              // 500 rounds of 20 ms make the 10 s. When they run out the thread ends without
              // calling `act`, and Done stays false.
              for (int i = 0; i < 500; ++i) {
                  if (HWND window = find()) {
                      // This runs on the waiting thread, not the window's own, so `act` reaches
                      // the window by messages.
                      act(window);
                      m_done = true;
                      return;
                  }
                  Sleep(20);
              }
          }) {}
    // The join can hold up the test for as long as the search lasts when no window turns up.
    ~Answer() { m_thread.join(); }
    bool Done() const { return m_done; }

private:
    // Declared before the thread, because members are initialised in this order and the thread may
    // write here as soon as it starts.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The first top-level window of `thread` that `wanted` takes.
HWND threadWindow(DWORD thread, const std::function<bool(HWND)>& wanted) {
    struct Search {
        const std::function<bool(HWND)>& wanted;
        HWND found = nullptr;
    } search{wanted};
    // The callback is a plain function pointer, so its lambda can't capture. The search travels
    // through the LPARAM and stays valid because the call returns only when the enumeration is
    // over.
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (!s.wanted(window))
                return TRUE;
            s.found = window;
            // FALSE ends the enumeration, which makes the first match the one that is kept.
            return FALSE;
        },
        LPARAM(&search));
    return search.found;
}

// The visible top-level window of `thread` captioned `caption`.
HWND windowCaptioned(DWORD thread, const std::string& caption) {
    return threadWindow(thread, [&](HWND window) {
        // A window exists before it is shown, so waiting for visibility keeps an answer from
        // arriving while the box is still being built.
        return IsWindowVisible(window) && wintest::TextOf(window) == caption;
    });
}

// The child of `parent` (at any depth) of class `cls` with the text `text`.
HWND childWith(HWND parent, const wchar_t* cls, const std::string& text) {
    struct Search {
        const wchar_t* cls;
        std::string text;
        HWND found = nullptr;
    } search{cls, text};
    // EnumChildWindows goes down to the children's children by itself, so no recursion is needed
    // here.
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // Class names ignore case in Windows: "Static" here also finds a control whose class
            // is reported as "STATIC".
            if (lstrcmpiW(name, s.cls) == 0 && wintest::TextOf(window) == s.text) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

TEST(WindowsFileFilter, SplitsIntoDescriptionsAndPatterns) {
    struct Case {
        std::string filter;
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    };
    // Spaces around a description stay, while patterns are trimmed: "*.bmp; *.dib ;;" gives two
    // patterns, and the empty pieces between semicolons are dropped. The closing bars may be
    // missing, as in "Open end|*.a".
    const std::vector<Case> cases = {
        {"Style files (*.style) |*.style| All Files (*.*) |*.*||",
         {{"Style files (*.style) ", {"*.style"}}, {" All Files (*.*) ", {"*.*"}}}},
        {"Pictures|*.bmp; *.dib ;;|Text|*.txt||", {{"Pictures", {"*.bmp", "*.dib"}}, {"Text", {"*.txt"}}}},
        // A description without a pattern is skipped, not the end.
        {"Skipped||Read|*.x||", {{"Read", {"*.x"}}}},
        {"No pattern|||", {}},
        {"Open end|*.a", {{"Open end", {"*.a"}}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::vector<std::string>>> got;
        // Copied into plain pairs, so that one comparison covers the order, the texts and the
        // number of entries.
        for (const platform::FileFilterEntry& e : platform::ParseFileFilter(c.filter))
            got.emplace_back(e.description, e.patterns);
        EXPECT_EQ(got, c.entries) << c.filter;
    }
}

TEST(WindowsProgressWindow, TextShowsTheBytesWithThousandsSeparators) {
    using platform::win32::ProgressText;
    // A total of 0 means that the size isn't known, and then no byte counts are shown.
    EXPECT_EQ(ProgressText("Writing", 0, 0), "Writing");
    EXPECT_EQ(ProgressText("Writing", 999, 1000), "Writing\n999 of 1,000 bytes");
    EXPECT_EQ(ProgressText("Writing", 1234567, 300000000), "Writing\n1,234,567 of 300,000,000 bytes");
}

class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so the tests need no check of
        // their own.
        if (!wintest::HaveDisplay())
            GTEST_SKIP() << "no display for wine's windows";
    }
};

HWND progressWindowOf(DWORD thread) {
    // The search goes by class and ignores visibility. A null result therefore says that the
    // window doesn't exist, not merely that it is hidden.
    return threadWindow(thread, [](HWND window) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return lstrcmpW(name, L"TessalyProgressWindow") == 0;
    });
}

TEST_F(WindowsHost, ProgressWindowAppearsAfterItsDelayAndEndsOnEachWayToCancel) {
    struct Case {
        const char* how;
        std::function<void(HWND window)> cancel;
    };
    // The messages are posted to the queue of the test's own thread, so they are handled when the
    // next Update pumps it and not inside these functions.
    const std::vector<Case> cases = {
        {"a click on Cancel",
         [](HWND window) {
             HWND button = GetDlgItem(window, IDCANCEL);
             // A button counts a click when press and release both fall inside it, hence the same
             // point twice.
             PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         }},
        {"Escape", [](HWND window) {
             PostMessageW(GetDlgItem(window, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        {"the close box", [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }},
    };
    wintest::TopWindow owner(100, 100, 600, 400);
    // Not the owner, but a window of the same thread: it has to be disabled while the progress
    // runs and enabled again afterwards.
    wintest::TopWindow other(750, 100, 300, 200);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24,
                                other.handle, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Lets the windows finish painting, so an update region found later comes from this round
        // alone.
        pumpFor(50);
        {
            // The last argument is the delay in milliseconds before the window appears.
            auto progress = platform::win32::MakeProgressWindow(owner.handle, "Writing", 200);
            // The other windows take no input from the start.
            EXPECT_FALSE(IsWindowEnabled(owner.handle));
            EXPECT_FALSE(IsWindowEnabled(other.handle));
            // True means carry on; false will mean that the user cancelled.
            EXPECT_TRUE(progress->Update("Writing the style", 0, 2000));
            EXPECT_EQ(progressWindowOf(GetCurrentThreadId()), nullptr) << "shown before its delay";
            // Longer than the delay of 200 ms. Nothing is pumped meanwhile, so it is the Update
            // after this that brings up the window.
            Sleep(250);
            ASSERT_TRUE(progress->Update("Writing the style", 1000, 2000));
            HWND window = progressWindowOf(GetCurrentThreadId());
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(IsWindowVisible(window));
            EXPECT_EQ(wintest::TextOf(window), "Writing");
            EXPECT_EQ(GetWindow(window, GW_OWNER), owner.handle);
            RECT o{}, p{};
            GetWindowRect(owner.handle, &o);
            GetWindowRect(window, &p);
            // Compares centres. The tolerance of 1 allows for the rounding when a width is odd.
            EXPECT_NEAR((o.left + o.right) / 2, (p.left + p.right) / 2, 1);
            EXPECT_NEAR((o.top + o.bottom) / 2, (p.top + p.bottom) / 2, 1);
            EXPECT_NE(childWith(window, L"Static", "Writing the style\n1,000 of 2,000 bytes"),
                      nullptr);
            HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
            ASSERT_NE(bar, nullptr);
            // The bar counts in thousandths of the total: 1,000 of 2,000 bytes is position 500.
            EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 500);
            // Typing into another window meanwhile is dropped; it repaints.
            PostMessageW(edit, WM_CHAR, 'x', 0);
            InvalidateRect(other.handle, nullptr, TRUE);
            Sleep(20);
            EXPECT_TRUE(progress->Update("Writing the style", 1500, 2000));
            EXPECT_EQ(wintest::TextOf(edit), "");
            // No update region left means that the paint message got through, although input to
            // the same window was dropped.
            EXPECT_FALSE(GetUpdateRect(other.handle, nullptr, FALSE)) << "not repainted";

            c.cancel(window);
            Sleep(20);
            EXPECT_FALSE(progress->Update("Writing the style", 1600, 2000));
            // No second cancel was sent, so the answer has to be remembered.
            EXPECT_FALSE(progress->Update("Writing the style", 1700, 2000)) << "stays cancelled";
        }
        // The block's end destroyed the progress object, which must take its window with it and
        // enable the others again.
        EXPECT_EQ(progressWindowOf(GetCurrentThreadId()), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner.handle));
        EXPECT_TRUE(IsWindowEnabled(other.handle));
        // Delivers what is still queued. A key that had merely been put off would reach the edit
        // now.
        pumpFor(50);
        EXPECT_EQ(wintest::TextOf(edit), "") << "the dropped key arrived afterwards";
    }
}

TEST_F(WindowsHost, ProgressWindowWithoutATotalMovesOnItsOwn) {
    wintest::TopWindow owner(100, 100, 400, 300);
    // With a delay of 0 the first Update already shows the window.
    auto progress = platform::win32::MakeProgressWindow(owner.handle, "Reading", 0);
    ASSERT_TRUE(progress->Update("Reading", 123, 0));
    HWND window = progressWindowOf(GetCurrentThreadId());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(childWith(window, L"Static", "Reading"), nullptr);
    HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
    // An unknown total switches the bar to marquee style, which shows activity without a position.
    EXPECT_NE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
    // Once a total is known the marquee has to go and the position count: 5 of 10 is again 500
    // thousandths.
    ASSERT_TRUE(progress->Update("Reading", 5, 10));
    EXPECT_EQ(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 500);
}

TEST_F(WindowsHost, ThreadTimersTickTheirOwnerUntilStopped) {
    platform::win32::ThreadTimers timers;
    // Owners are told apart by address. Both values are 0, but the two variables are different
    // objects.
    const int dialogA = 0, dialogB = 0; // two owners
    int a1 = 0, a2 = 0, b1 = 0, old = 0;
    ASSERT_TRUE(timers.Start(&dialogA, 1, 10, [&] { ++old; }));
    // A restart takes the new callback; the old one never runs again.
    ASSERT_TRUE(timers.Start(&dialogA, 1, 10, [&] { ++a1; }));
    ASSERT_TRUE(timers.Start(&dialogA, 2, 10, [&] { ++a2; }));
    // The same id of another owner is another timer; this one stops itself.
    ASSERT_TRUE(timers.Start(&dialogB, 1, 10, [&] {
        // The callback stops the timer it is running for, so ThreadTimers has to cope with an
        // entry removed during its own call.
        ++b1;
        timers.Stop(&dialogB, 1);
    }));
    // Ends as soon as the counts are reached; the 3 s are a limit for slow machines. Ticks arrive
    // as messages, so without pumping there would be none.
    pumpFor(3000, [&] { return a1 >= 3 && a2 >= 3 && b1 >= 1; });
    EXPECT_GE(a1, 3);
    EXPECT_GE(a2, 3);
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(old, 0);
    EXPECT_FALSE(timers.Running(&dialogB, 1));
    EXPECT_TRUE(timers.Running(&dialogA, 1));

    // Stop tells whether there was such a timer, so a second call for the same one answers false.
    EXPECT_TRUE(timers.Stop(&dialogA, 2));
    EXPECT_FALSE(timers.Stop(&dialogA, 2)) << "no such timer runs any more";
    const int a2Stopped = a2;
    // Waiting for more ticks of the first timer proves that messages were delivered while the
    // stopped one stayed silent.
    pumpFor(3000, [&] { return a1 >= 8; });
    EXPECT_GE(a1, 8);
    EXPECT_EQ(a2, a2Stopped);

    timers.StopAll(&dialogA);
    EXPECT_FALSE(timers.Running(&dialogA, 1));
    const int a1Stopped = a1;
    // About twenty intervals of 10 ms, in which a timer that was still running would have shown
    // itself.
    pumpFor(200);
    EXPECT_EQ(a1, a1Stopped);
    EXPECT_EQ(b1, 1);
}

// A 2 by 2 picture of 24 bits per pixel, bottom-up: top row red, green;
// bottom row blue, white.
struct TwoByTwo {
    // The positive height of 2 is what makes the rows bottom-up; a negative one would mean
    // top-down.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A row is padded to a multiple of 4 bytes: two pixels of 3 bytes make 6, so 2 bytes of
    // filling follow and two rows take 16. Within a pixel the order is blue, green, red.
    std::uint8_t bits[16] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,  // bottom: blue, white
                             0, 0, 0xFF, 0, 0xFF, 0, 0, 0};       // top: red, green
    // The result points into this object, so the picture has to outlive each draw that uses it.
    dib::DibBits dib() const { return {&header, sizeof header, bits, sizeof bits}; }
};

// DefWindowProcW passes a child's unhandled context menu message on to the parent. The property
// set here is the trace that it arrived.
LRESULT CALLBACK recordContextMenu(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CONTEXTMENU)
        SetPropW(window, L"menu", HANDLE(INT_PTR(1)));
    return DefWindowProcW(window, message, w, l);
}

TEST_F(WindowsHost, PreviewPaneShowsWhatIsDrawnAndRepaintsWhatNobodyAskedFor) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordContextMenu;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The parent has the button face colour that the pane is expected to use as its own
    // background.
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"TessalyTestParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, L"TessalyTestParent", L"Preview", WS_POPUP | WS_VISIBLE, 50,
                                  50, 320, 240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    // The rectangle is left, top, right, bottom, so the surface checked below is 100 by 50.
    platform::PreviewPaneRef ref = platform::win32::CreatePreviewWindow(parent, {10, 20, 110, 70});
    auto pane = ref.lock();
    ASSERT_TRUE(pane);
    HWND window = platform::win32::PaneWindow(*pane);
    ASSERT_NE(window, nullptr);

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF has red in its lowest byte, while the surface has blue there. Red 0x11, green
    // 0x22 and blue 0x33 are 0x00332211 in the one and 0xFF112233 in the other.
    const std::uint32_t background = 0xFF000000u | (GetRValue(face) << 16) |
                                     (GetGValue(face) << 8) | GetBValue(face);
    platform::PixelSurface surface = pane->Dc().Surface();
    ASSERT_EQ(surface.width, 100);
    ASSERT_EQ(surface.height, 50);
    // The first and the last pixel together show that the whole surface was filled and that its
    // size is right.
    EXPECT_EQ(surface.Row(0)[0], background);
    EXPECT_EQ(surface.Row(49)[99], background);

    const TwoByTwo picture;
    // Draws both rows at (5, 5). The return value is the number of scan lines taken, hence 2.
    ASSERT_EQ(dib::SetDIBitsToDevice(pane->Dc(), 5, 5, 2, 2, 0, 0, 0, 2, picture.dib(),
                                           DIB_RGB_COLORS),
              2);
    surface = pane->Dc().Surface();
    // Red is stored in the second row of the bits but appears in the upper one, so the bottom-up
    // order was turned round.
    EXPECT_EQ(surface.Row(5)[5], 0xFFFF0000u);
    EXPECT_EQ(surface.Row(5)[6], 0xFF00FF00u);
    EXPECT_EQ(surface.Row(6)[5], 0xFF0000FFu);
    EXPECT_EQ(surface.Row(6)[6], 0xFFFFFFFFu);
    // The draw asked for a repaint, which puts the pixels on the window.
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    // UpdateWindow has the paint handled before it returns, so the pixels can be read at once
    // without pumping messages.
    UpdateWindow(window);
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xFF, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(0xFF, 0xFF, 0xFF));
    // A point away from the picture shows that the repaint also carries the background to the
    // window.
    EXPECT_EQ(GetPixel(dc, 50, 30), face);
    ReleaseDC(window, dc);

    // A repaint of the whole pane that no draw asked for clears it and has
    // the handler draw again; a draw's own repaint does not.
    int repaints = 0;
    pane->SetRepaintHandler([&](platform::DeviceContext& context) {
        ++repaints;
        EXPECT_EQ(context.Surface().Row(5)[5], background) << "not cleared before the handler";
        // Drawing from within the handler asks for a repaint of its own, which must not call the
        // handler again; the count of 1 below checks that.
        dib::SetDIBitsToDevice(context, 20, 10, 2, 2, 0, 0, 0, 2, picture.dib(), DIB_RGB_COLORS);
    });
    dib::SetDIBitsToDevice(pane->Dc(), 5, 5, 2, 2, 0, 0, 0, 2, picture.dib(), DIB_RGB_COLORS);
    UpdateWindow(window);
    EXPECT_EQ(repaints, 0);
    // Erasing is not asked for, so the clearing that the handler sees must be the pane's own work.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(repaints, 1);
    surface = pane->Dc().Surface();
    // The picture at (5, 5) was drawn without the handler and is lost. What the handler drew at
    // (20, 10) is what remains.
    EXPECT_EQ(surface.Row(5)[5], background);
    EXPECT_EQ(surface.Row(10)[20], 0xFFFF0000u);
    RECT part{0, 0, 10, 10};
    InvalidateRect(window, &part, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(repaints, 1) << "a part of the pane is no reason to draw again";

    // Growing keeps the pixels; the new part is background.
    MoveWindow(window, 10, 20, 150, 80, TRUE);
    // The surface has to be fetched again after a change of size, since the one from before
    // describes 100 by 50 pixels.
    surface = pane->Dc().Surface();
    ASSERT_EQ(surface.width, 150);
    ASSERT_EQ(surface.height, 80);
    EXPECT_EQ(surface.Row(10)[20], 0xFFFF0000u);
    EXPECT_EQ(surface.Row(79)[149], background);
    pane->Clear();
    EXPECT_EQ(pane->Dc().Surface().Row(10)[20], background);

    // The context menu: at the pointer for a click, at the pane's top-left
    // for a key; without a handler it is the parent's.
    std::vector<platform::POINT> menus;
    pane->SetContextMenuHandler([&](const platform::POINT& at) { menus.push_back(at); });
    // The position in this message is in screen coordinates, and (-1, -1) is what Windows sends
    // for a menu asked for by key.
    PostMessageW(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(123, 45));
    PostMessageW(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(-1, -1));
    // The Menu key: one menu for its press and release.
    PostMessageW(window, WM_KEYDOWN, VK_APPS, 0);
    PostMessageW(window, WM_KEYUP, VK_APPS, 0);
    pumpFor(200);
    // The pane's corner in screen coordinates, where both menus asked for by key should appear.
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    // Two posted messages and one Menu key make three. The assertion stops the test before the
    // indexing below could go past the end.
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0], (platform::POINT{123, 45}));
    EXPECT_EQ(menus[1], (platform::POINT{corner.x, corner.y}));
    EXPECT_EQ(menus[2], (platform::POINT{corner.x, corner.y}));
    // With a handler set, the message must not travel on to the parent as well.
    EXPECT_EQ(GetPropW(parent, L"menu"), nullptr);
    // A click gives it the focus.
    SetFocus(parent);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    pumpFor(100, [&] { return GetFocus() == window; });
    EXPECT_EQ(GetFocus(), window);
    // Taking the handler away brings back the default route: the same message now marks the
    // parent, and `menus` stays at three.
    pane->SetContextMenuHandler(nullptr);
    PostMessageW(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(123, 45));
    pumpFor(100, [&] { return GetPropW(parent, L"menu") != nullptr; });
    EXPECT_NE(GetPropW(parent, L"menu"), nullptr);
    EXPECT_EQ(menus.size(), 3u);
    // Windows expects a window's properties to be removed before the window is destroyed.
    RemovePropW(parent, L"menu");

    // Kept clear of a shown control over it, not of a hidden one.
    CreateWindowExW(0, L"BUTTON", L"Over", WS_CHILD | WS_VISIBLE, 60, 30, 30, 20, parent, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
    // Created without WS_VISIBLE, so the pane may keep the area beneath it.
    CreateWindowExW(0, L"BUTTON", L"Hidden", WS_CHILD, 20, 30, 20, 20, parent, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
    pane->KeepClearOfSiblings();
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first;
    // the copy belongs to the test, which deletes it.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, shape), ERROR);
    // Region points count from the pane's corner at (10, 20). The shown button at (60, 30), 30 by
    // 20, covers 50 to 80 and 10 to 30 there, so (55, 15) is cut out and (45, 15) is not. The
    // hidden one covers 10 to 30 both ways, and (15, 15) stays.
    EXPECT_FALSE(PtInRegion(shape, 55, 15)) << "under the control";
    EXPECT_TRUE(PtInRegion(shape, 45, 15)) << "beside it";
    EXPECT_TRUE(PtInRegion(shape, 15, 15)) << "under the hidden one";
    DeleteObject(shape);
    // No next window means that the pane is last in the order, with its siblings in front.
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), nullptr) << "behind the controls";

    // The test's own hold on the pane is dropped first; otherwise the weak reference would not
    // expire when the parent takes the pane's window down.
    pane.reset();
    DestroyWindow(parent);
    EXPECT_TRUE(ref.expired());
}

// Runs a message box of this thread over `owner` while `act` answers it.
int answeredBox(HWND owner, platform::UINT flags, const std::string& detail,
                std::function<void(HWND)> act) {
    // Taken here because the search runs on the other thread, where GetCurrentThreadId would name
    // that one.
    const DWORD thread = GetCurrentThreadId();
    // Started before the box, since the next call blocks until it is answered. The join on return
    // keeps whatever `act` refers to alive long enough.
    Answer answer([thread] { return windowCaptioned(thread, "Tessaly question"); }, std::move(act));
    return platform::win32::ShowMessageBox(owner, "Save the changes to the project?",
                                           "Tessaly question", flags, detail);
}

void click(HWND box, const std::string& text) {
    // The text includes the ampersand that marks the mnemonic, so "&Save" is looked up and not
    // "Save".
    HWND button = childWith(box, L"Button", text);
    ASSERT_NE(button, nullptr) << text;
    // Posted, so that the answering thread need not wait while the box closes.
    PostMessageW(button, BM_CLICK, 0, 0);
}

TEST_F(WindowsHost, MessageBoxAnswersWithTheIdOfTheButtonPressed) {
    struct Case {
        platform::UINT flags;
        std::string button; // empty: the box is closed
        int result;
    };
    // Closing a box counts as Cancel where it has that button. A box with OK alone answers IDOK
    // even then, as the last case shows.
    const std::vector<Case> cases = {
        {platform::MB_SAVEDISCARDCANCEL | MB_ICONQUESTION, "&Save", IDYES},
        {platform::MB_SAVEDISCARDCANCEL, "&Discard", IDNO},
        {platform::MB_APPLYDISCARDCANCEL, "&Apply", IDYES},
        {platform::MB_APPLYDISCARDCANCEL, "", IDCANCEL},
        {MB_YESNO, "&No", IDNO},
        {MB_OK | MB_ICONHAND, "", IDOK},
    };
    wintest::TopWindow owner(40, 60, 500, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SCOPED_TRACE(c.button);
        // The lambda runs on the answering thread but may refer to locals of this loop, because
        // answeredBox joins that thread before it returns.
        const int result = answeredBox(owner.handle, c.flags, "C:\\styles\\blue.style", [&](HWND box) {
            // Centred over its owner, the detail below the text.
            RECT o{}, b{};
            GetWindowRect(owner.handle, &o);
            GetWindowRect(box, &b);
            EXPECT_NEAR((o.left + o.right) / 2, (b.left + b.right) / 2, 1);
            EXPECT_NEAR((o.top + o.bottom) / 2, (b.top + b.bottom) / 2, 1);
            // Text and detail share one static control, with an empty line between them.
            EXPECT_NE(childWith(box, L"Static",
                                "Save the changes to the project?\n\nC:\\styles\\blue.style"),
                      nullptr);
            if (c.button.empty())
                PostMessageW(box, WM_CLOSE, 0, 0);
            else
                click(box, c.button);
        });
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WindowsHost, PopupMenuChoosesByMnemonicAndNeverADisabledItem) {
    wintest::TopWindow owner(100, 100, 300, 200);
    // The second entry, with no text and id 0, is a separator. Bravo has its last member false,
    // which disables it.
    const std::vector<platform::MenuItem> items = {
        {false, 11, "&Alpha", true},
        {true, 0, "", true},
        {false, 12, "&Bravo", false},
        {false, 13, "&Charlie", true},
    };
    const auto menuWindow = [] {
        // "#32768" is the class Windows gives its menu windows. The search covers the whole
        // desktop, not just this thread.
        HWND menu = FindWindowW(L"#32768", nullptr);
        return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
    };
    {
        // The letter is sent to the menu as a typed character and picks the item with that
        // mnemonic, here Charlie with 13.
        Answer answer(menuWindow, [](HWND menu) { PostMessageW(menu, WM_CHAR, 'c', 0); });
        EXPECT_EQ(platform::win32::ShowPopupMenu(owner.handle, items, {150, 150}), 13u);
    }
    {
        // Without an owner the menu gets a window of its own.
        Answer answer(menuWindow, [](HWND menu) { PostMessageW(menu, WM_CHAR, 'a', 0); });
        EXPECT_EQ(platform::win32::ShowPopupMenu(nullptr, items, {150, 150}), 11u);
    }
    {
        Answer answer(menuWindow, [](HWND menu) {
            // The mnemonic of the disabled item must neither choose 12 nor close the menu. Escape
            // then ends it, and 0 stands for no choice.
            PostMessageW(menu, WM_CHAR, 'b', 0);
            Sleep(100);
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        EXPECT_EQ(platform::win32::ShowPopupMenu(owner.handle, items, {150, 150}), 0u);
    }
}

// Every window below `parent` and its class and text, for a failure.
std::string childrenOf(HWND parent) {
    std::string all;
    // Gathers one line for each window, with its class and text, so a failure shows how the dialog
    // was really built.
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            *reinterpret_cast<std::string*>(data) +=
                Narrow(name) + " '" + wintest::TextOf(window) + "'\n";
            return TRUE;
        },
        LPARAM(&all));
    return all;
}

TEST_F(WindowsHost, FileDialogsStartWhereAskedAndAnswerTheChosenPath) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Process id and tick count make the name new for each run, and the spaces in it test that the
    // path is not split.
    const std::string folder = Narrow(temp) + "tessaly host " +
                               std::to_string(GetCurrentProcessId()) + " " +
                               std::to_string(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(platform::win32::Wide(folder).c_str(), nullptr));
    // This file serves twice: as the one to open and as the one that saving would overwrite.
    const std::string existing = folder + "\\old.style";
    HANDLE file = CreateFileW(platform::win32::Wide(existing).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    platform::FileDialogRequest request;
    request.title = "Tessaly file";
    request.filter = "Style files (*.style)|*.style|All Files (*.*)|*.*||";
    request.initialDir = folder;
    request.defaultExt = "style";
    const DWORD thread = GetCurrentThreadId();
    // Types `name` into the dialog's file name box and presses its OK.
    const auto choose = [thread](const std::string& name) {
        // Answer can't be moved, since its thread holds its address. Returned straight from the
        // constructor, it is built in the caller's variable.
        return Answer([thread] { return windowCaptioned(thread, "Tessaly file"); },
                      [name](HWND dialog) {
                          Sleep(300); // the dialog fills its boxes once shown
                          HWND edit = nullptr;
                          // The name box may be an edit inside a combo box or a direct child of
                          // the dialog. The combo boxes are tried first, and the plain edit is the
                          // fallback.
                          for (HWND combo = FindWindowExW(dialog, nullptr, L"ComboBox", nullptr);
                               combo != nullptr && edit == nullptr;
                               combo = FindWindowExW(dialog, combo, L"ComboBox", nullptr))
                              edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
                          if (edit == nullptr)
                              edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
                          if (edit == nullptr) {
                              ADD_FAILURE() << "no name box in\n" << childrenOf(dialog);
                              // Closes the dialog, or ShowFileDialog would never return and the
                              // test would hang in place of failing.
                              PostMessageW(dialog, WM_CLOSE, 0, 0);
                              return;
                          }
                          // The file types are the filter's descriptions.
                          std::vector<std::string> types;
                          for (HWND combo = FindWindowExW(dialog, nullptr, L"ComboBox", nullptr);
                               combo != nullptr && types.empty();
                               combo = FindWindowExW(dialog, combo, L"ComboBox", nullptr)) {
                              wchar_t first[128] = {};
                              // The combo box of file types is recognised by its two entries. The
                              // length is checked first because CB_GETLBTEXT copies without
                              // knowing the size of the buffer; below 128 leaves room for the
                              // final zero.
                              if (SendMessageW(combo, CB_GETCOUNT, 0, 0) == 2 &&
                                  SendMessageW(combo, CB_GETLBTEXTLEN, 0, 0) < 128 &&
                                  SendMessageW(combo, CB_GETLBTEXT, 0, LPARAM(first)) > 0) {
                                  wchar_t second[128] = {};
                                  if (SendMessageW(combo, CB_GETLBTEXTLEN, 1, 0) < 128)
                                      SendMessageW(combo, CB_GETLBTEXT, 1, LPARAM(second));
                                  types = {Narrow(first), Narrow(second)};
                              }
                          }
                          EXPECT_EQ(types, (std::vector<std::string>{"Style files (*.style)",
                                                                     "All Files (*.*)"}))
                              << wintest::TextOf(dialog) << "\n" << childrenOf(dialog);
                          // Sent, so the name is in the box before OK is posted, and the temporary
                          // wide string lives until the call is done.
                          SendMessageW(edit, WM_SETTEXT, 0,
                                       LPARAM(platform::win32::Wide(name).c_str()));
                          PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                      });
    };
    {
        // A name alone is taken in the starting folder, with the extension
        // of the first file type added.
        auto answer = choose("blue");
        // The second argument chooses between saving and opening. Choosing a name creates no file,
        // which matters for the removal of the folder at the end.
        EXPECT_EQ(platform::win32::ShowFileDialog(request, true), folder + "\\blue.style");
    }
    {
        auto answer = choose("old.style");
        EXPECT_EQ(platform::win32::ShowFileDialog(request, false), existing);
    }
    {
        // Saving over a file asks first; Yes takes it. (Wine asks without
        // the prompt too.)
        request.overwritePrompt = true;
        auto answer = choose("old.style");
        // A second thread is needed: the first one handles the file dialog, and its OK brings up
        // the question while ShowFileDialog still blocks this thread.
        Answer yes(
            [thread] {
                return threadWindow(thread, [](HWND window) {
                    // The question is known by its Yes and No buttons, so the test does not depend
                    // on its caption or wording.
                    return IsWindowVisible(window) && GetDlgItem(window, IDYES) != nullptr &&
                           GetDlgItem(window, IDNO) != nullptr;
                });
            },
            [](HWND question) { PostMessageW(GetDlgItem(question, IDYES), BM_CLICK, 0, 0); });
        EXPECT_EQ(platform::win32::ShowFileDialog(request, true), existing);
        // The path would be the same without a question, so this is the proof that one was asked.
        EXPECT_TRUE(yes.Done());
        request.overwritePrompt = false;
    }
    {
        Answer answer([thread] { return windowCaptioned(thread, "Tessaly file"); },
                      [](HWND dialog) {
                          Sleep(300);
                          PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                      });
        // Cancel gives no value at all, which a caller can tell from an empty path.
        EXPECT_EQ(platform::win32::ShowFileDialog(request, false), std::nullopt);
    }
    // The file goes first, because RemoveDirectoryW takes an empty folder only.
    DeleteFileW(platform::win32::Wide(existing).c_str());
    RemoveDirectoryW(platform::win32::Wide(folder).c_str());
}

} // namespace

// The Win32 back end's windows that are laid out in code, at the display
// scale the test runs at (at-dpi.sh sets wine's DPI for the run and names it
// in TESSALY_DPI): the progress window's text and its Cancel fit inside
// their controls, measured with the controls' own fonts, and the controls
// lie inside the window's client area; a move to a display of another scale
// (WM_DPICHANGED) lays the window out again in the font of that scale. A
// dialog's icons and its browse button, which the dialog manager does not
// size, are made for the scale as well.

// clang-format off: the layer's headers come first, <windows.h> makes
// macros of the names that WindowDefs.h declares.
#include "platform/ui/BrowseEdit.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icon.h"
#include "platform/ui/WindowDefs.h"
#include "res/ResourceIds.h"

#include "win32/HostWindows.h"
#include "win32/WindowsApi.h"
#include "platform/ui/Win32BackEnd.h"
#include "WineWindows.h"
// clang-format on

#include <algorithm>
#include <commctrl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

HWND progressWindow() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (lstrcmpW(name, L"TessalyProgressWindow") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        LPARAM(&found));
    return found;
}

std::wstring textOf(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// What a control's text needs in the control's own font: its widest line
// across, a line's height for each line down.
struct Needed {
    int width = 0;
    int height = 0;
    int lineHeight = 0;
};

Needed neededBy(HWND control) {
    const std::wstring text = textOf(control);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    Needed n;
    n.lineHeight = int(metrics.tmHeight);
    size_t from = 0;
    while (true) {
        const size_t end = text.find(L'\n', from);
        const std::wstring line = text.substr(from, end == std::wstring::npos ? end : end - from);
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
        n.width = std::max(n.width, int(size.cx));
        n.height += n.lineHeight;
        if (end == std::wstring::npos)
            break;
        from = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return n;
}

// The rectangle the control's text takes in its font, wrapped at `width`.
RECT wrappedIn(HWND control, int width) {
    const std::wstring text = textOf(control);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r;
}

RECT clientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// The control's rectangle in its parent's client area.
RECT placeOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Checks every part of the progress window: texts that fit, controls in
// the client area, one below the other.
void expectLaidOut(HWND window) {
    HWND text = FindWindowExW(window, nullptr, L"Static", nullptr);
    HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
    HWND button = GetDlgItem(window, IDCANCEL);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(button, nullptr);

    // The label wraps its lines at its width, as DrawTextW does.
    const RECT labelArea = clientOf(text);
    const RECT wrapped = wrappedIn(text, labelArea.right);
    EXPECT_GE(wrapped.bottom, neededBy(text).height) << "fewer lines than the text has";
    EXPECT_LE(wrapped.right, labelArea.right) << "the text is cut at the right";
    EXPECT_LE(wrapped.bottom, labelArea.bottom) << "the text's last line is cut";

    // A push button draws its text inside its edges.
    const UINT dpi = GetDpiForWindow(window);
    const int edgeX = GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    const int edgeY = GetSystemMetricsForDpi(SM_CYEDGE, dpi);
    const Needed cancel = neededBy(button);
    const RECT buttonArea = clientOf(button);
    EXPECT_EQ(textOf(button), L"Cancel");
    EXPECT_LE(cancel.width + 4 * edgeX, buttonArea.right) << "Cancel is cut across";
    EXPECT_LE(cancel.height + 2 * edgeY, buttonArea.bottom) << "Cancel is cut down";

    const RECT client = clientOf(window);
    for (HWND control : {text, bar, button}) {
        const RECT r = placeOf(control);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
    }
    EXPECT_LE(placeOf(text).bottom, placeOf(bar).top);
    EXPECT_LE(placeOf(bar).bottom, placeOf(button).top);
}

int lineHeightOf(HWND window) {
    return neededBy(FindWindowExW(window, nullptr, L"Static", nullptr)).lineHeight;
}

// The DPI that at-dpi.sh set for this run, or 0.
UINT runDpi() {
    const char* dpi = std::getenv("TESSALY_DPI");
    return dpi != nullptr ? UINT(std::atoi(dpi)) : 0;
}

class WindowsScale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wintest::HaveDisplay())
            GTEST_SKIP() << "no display for wine's windows";
    }
};

TEST_F(WindowsScale, ProgressWindowFitsItsTextAtTheDisplayScale) {
    wintest::TopWindow owner(100, 100, 700, 500);
    // The texts a compile shows, the longest bytes line among them.
    const std::vector<std::pair<std::string, std::uint64_t>> texts = {
        {"Writing", 0},
        {"Writing the style", 300000000},
        {"Writing the style Fehlerbehebungsmodus Ostrich.style", 3000000000},
    };
    for (const auto& [text, total] : texts) {
        SCOPED_TRACE(text);
        auto progress = platform::win32::MakeProgressWindow(owner.handle, "Writing", 0);
        ASSERT_TRUE(progress->Update(text, total, total));
        HWND window = progressWindow();
        ASSERT_NE(window, nullptr);
        if (const UINT dpi = runDpi(); dpi != 0) {
            HDC screen = GetDC(nullptr);
            ASSERT_EQ(UINT(GetDeviceCaps(screen, LOGPIXELSY)), dpi) << "wine runs at another DPI";
            ReleaseDC(nullptr, screen);
            EXPECT_EQ(GetDpiForWindow(window), dpi);
        }
        expectLaidOut(window);
        // A longer text later on: the window grows to hold it.
        ASSERT_TRUE(progress->Update(text + " and then a second part that takes more room than one "
                                            "line of the window has",
                                     total / 2, total));
        expectLaidOut(window);
    }
}

TEST_F(WindowsScale, ProgressWindowMovedToADisplayOfAnotherScaleIsLaidOutAgain) {
    wintest::TopWindow owner(100, 100, 700, 500);
    auto progress = platform::win32::MakeProgressWindow(owner.handle, "Writing", 0);
    ASSERT_TRUE(progress->Update("Writing the style", 1234567, 300000000));
    HWND window = progressWindow();
    ASSERT_NE(window, nullptr);
    const UINT dpi = GetDpiForWindow(window);
    const int lineHeight = lineHeightOf(window);
    RECT was{};
    GetWindowRect(window, &was);

    // What the system sends on a move to a display of twice the scale: the
    // question of the size there, then the new DPI and the rectangle it
    // suggests, of that size.
    SIZE asked{};
    ASSERT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, 2 * dpi, LPARAM(&asked)));
    RECT suggested{40, 30, 40 + asked.cx, 30 + asked.cy};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), LPARAM(&suggested));
    EXPECT_GE(lineHeightOf(window), 2 * lineHeight - 2) << "the font did not follow the scale";
    expectLaidOut(window);
    RECT grown{};
    GetWindowRect(window, &grown);
    EXPECT_EQ(grown.left, suggested.left);
    EXPECT_EQ(grown.top, suggested.top);
    EXPECT_EQ(grown.right, suggested.right) << "not the size it answered";
    EXPECT_EQ(grown.bottom, suggested.bottom) << "not the size it answered";
    EXPECT_GT(grown.right - grown.left, 3 * (was.right - was.left) / 2);
    EXPECT_GT(grown.bottom - grown.top, 3 * (was.bottom - was.top) / 2);

    // And back: the size it had.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&was));
    EXPECT_EQ(lineHeightOf(window), lineHeight);
    expectLaidOut(window);
    RECT back{};
    GetWindowRect(window, &back);
    EXPECT_EQ(back.left, was.left);
    EXPECT_EQ(back.top, was.top);
    EXPECT_NEAR(back.right - back.left, was.right - was.left, 1);
    EXPECT_NEAR(back.bottom - back.top, was.bottom - was.top, 1);

    // Still cancelled by Escape after the moves.
    PostMessageW(GetDlgItem(window, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
    Sleep(20);
    EXPECT_FALSE(progress->Update("Writing the style", 1234568, 300000000));
}

// The side of the icon a window manager's icon handle holds.
int sideOf(::HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

platform::DialogTemplate iconTemplate() {
    platform::DialogTemplate t;
    t.caption = "Scaled dialog";
    t.cx = 200;
    t.cy = 60;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    platform::ControlTemplate icon;
    icon.kind = platform::ControlKind::Static;
    icon.id = 101;
    icon.text = std::to_string(res::IDR_MAINFRAME);
    icon.x = 7;
    icon.y = 7;
    icon.cx = 20;
    icon.cy = 20;
    icon.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    t.controls.push_back(icon);
    platform::ControlTemplate edit;
    edit.kind = platform::ControlKind::Edit;
    edit.id = 100;
    edit.x = 40;
    edit.y = 7;
    edit.cx = 150;
    edit.cy = 14;
    edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    t.controls.push_back(edit);
    return t;
}

// What the dialog's own icons and the browse button are at its DPI, and
// the icon label after a move to a display of twice the scale.
struct Seen {
    UINT dpi = 0;
    int label = 0, labelWidth = 0, big = 0, small = 0;
    int button = 0, gap = 0;
    bool dotsFit = false;
    UINT movedDpi = 0;
    int movedLabel = 0, movedBig = 0, movedSmall = 0;
};

class ScaledDialog : public platform::CDialog {
public:
    ScaledDialog() : CDialog(iconTemplate()) {}
    platform::BrowseEdit browse;
    Seen seen;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const platform::HICON icon = platform::LoadIcon(res::IDR_MAINFRAME);
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
        HWND dialog = platform::ToNative(Window());
        HWND label = platform::ToNative(GetDlgItem(101));
        HWND edit = platform::ToNative(GetDlgItem(100));
        EXPECT_TRUE(browse.Attach(100, *this));
        HWND button = platform::ToNative(browse.Button());
        seen.dpi = GetDpiForWindow(dialog);
        seen.label = sideOf(::HICON(SendMessageW(label, STM_GETICON, 0, 0)));
        seen.labelWidth = placeOf(label).right - placeOf(label).left;
        seen.big = sideOf(::HICON(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0)));
        seen.small = sideOf(::HICON(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0)));
        seen.button = placeOf(button).right - placeOf(button).left;
        seen.gap = placeOf(button).left - placeOf(edit).right;
        const Needed dots = neededBy(button);
        const int edge = GetSystemMetricsForDpi(SM_CXEDGE, seen.dpi);
        seen.dotsFit = dots.width + 4 * edge <= clientOf(button).right &&
                       dots.height <= clientOf(button).bottom;

        RECT at{};
        GetWindowRect(dialog, &at);
        seen.movedDpi = 2 * seen.dpi;
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(seen.movedDpi, seen.movedDpi), LPARAM(&at));
        seen.movedLabel = sideOf(::HICON(SendMessageW(label, STM_GETICON, 0, 0)));
        seen.movedBig = sideOf(::HICON(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0)));
        seen.movedSmall = sideOf(::HICON(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0)));
        EndDialog(IDOK);
        return TRUE;
    }
};

TEST_F(WindowsScale, DialogIconsAndTheBrowseButtonFollowTheScale) {
    ScaledDialog dialog;
    dialog.DoModal();
    const Seen& s = dialog.seen;
    ASSERT_NE(s.dpi, 0u);
    if (const UINT dpi = runDpi(); dpi != 0) {
        EXPECT_EQ(s.dpi, dpi);
    }
    const int icon = GetSystemMetricsForDpi(SM_CXICON, s.dpi);
    const int smallIcon = GetSystemMetricsForDpi(SM_CXSMICON, s.dpi);
    EXPECT_EQ(s.label, icon);
    EXPECT_EQ(s.labelWidth, icon) << "the label takes its icon's size";
    EXPECT_EQ(s.big, icon);
    EXPECT_EQ(s.small, smallIcon);
    // 25 pixels and a pixel's gap at 96 dpi, in the display's pixels.
    EXPECT_NEAR(s.button, 25.0 * s.dpi / 96, 1);
    EXPECT_NEAR(s.gap, 1.0 * s.dpi / 96, 1);
    EXPECT_GE(s.gap, 1);
    EXPECT_TRUE(s.dotsFit) << "the button's \"...\" is cut";

    EXPECT_EQ(s.movedLabel, GetSystemMetricsForDpi(SM_CXICON, s.movedDpi));
    EXPECT_EQ(s.movedBig, GetSystemMetricsForDpi(SM_CXICON, s.movedDpi));
    EXPECT_EQ(s.movedSmall, GetSystemMetricsForDpi(SM_CXSMICON, s.movedDpi));
}

} // namespace

// The Win32 back end of the dialog layer under wine: the program's dialog
// templates made into the window manager's form and created by it, and the
// settings in the registry.

#include "platform/CodePage.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Registry.h"
#include "platform/ui/WindowDefs.h"
#include "res/ResourceIds.h"
#include "win32/DialogTemplateEx.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

std::string narrow(const wchar_t* text) {
    const std::u16string u(reinterpret_cast<const char16_t*>(text));
    return platform::Utf16ToSystem(u);
}

std::string windowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return narrow(text);
}

std::string className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return narrow(name);
}

const char* classOf(platform::ControlKind kind) {
    switch (kind) {
    case platform::ControlKind::Button:
        return "Button";
    case platform::ControlKind::Edit:
        return "Edit";
    case platform::ControlKind::Static:
        return "Static";
    case platform::ControlKind::ListBox:
        return "ListBox";
    }
    return "";
}

INT_PTR CALLBACK noHandling(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

struct Window {
    HWND handle;
    ~Window() {
        if (handle != nullptr)
            DestroyWindow(handle);
    }
};

// Wine creates windows only on an X display (cross-build.sh gives its tests
// a virtual one); Windows itself always has its desktop.
bool haveDisplay() {
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const char* display = std::getenv("DISPLAY");
    return !wine || (display != nullptr && *display != '\0');
}

TEST(WindowsDialogTemplate, EveryDialogOfTheProgramIsCreatedAsItsTemplateSays) {
    if (!haveDisplay())
        GTEST_SKIP() << "no display for wine's windows";
    for (platform::UINT id : {res::IDD_ABOUTBOX, res::IDD_TESSALY_DIALOG, res::IDD_DIALOG_EFFECTS,
                              res::IDD_EFFECT_EDITOR}) {
        SCOPED_TRACE(id);
        const auto dialog = platform::LoadDialogTemplate(id);
        ASSERT_TRUE(dialog.has_value());
        const std::vector<std::uint16_t> words = platform::win32::BuildDialogTemplateEx(*dialog);
        Window window{CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                 reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                                 nullptr, noHandling, 0)};
        ASSERT_NE(window.handle, nullptr) << GetLastError();
        EXPECT_EQ(windowText(window.handle), dialog->caption);

        // The base units of the dialog's font, as the window manager has
        // them; our conversion must give its pixels for every control.
        RECT unit{0, 0, 4, 8};
        ASSERT_TRUE(MapDialogRect(window.handle, &unit));
        const platform::DialogBaseUnits units{int(unit.right), int(unit.bottom)};
        const platform::RECT size = platform::MapDialogRect(units, 0, 0, dialog->cx, dialog->cy);
        RECT client{};
        GetClientRect(window.handle, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        int controls = 0;
        for (HWND child = GetWindow(window.handle, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            ++controls;
        EXPECT_EQ(controls, int(dialog->controls.size()));

        HWND previous = nullptr;
        for (const platform::ControlTemplate& c : dialog->controls) {
            SCOPED_TRACE(c.name.empty() ? c.text : c.name);
            // Template order is the window order, and so the tab order.
            HWND control = previous == nullptr ? GetWindow(window.handle, GW_CHILD)
                                               : GetWindow(previous, GW_HWNDNEXT);
            ASSERT_NE(control, nullptr);
            previous = control;
            if (c.id != -1) {
                EXPECT_EQ(GetDlgCtrlID(control), c.id);
                EXPECT_EQ(GetDlgItem(window.handle, c.id), control);
            }
            EXPECT_EQ(className(control), classOf(c.kind));
            auto style = platform::DWORD(GetWindowLongW(control, GWL_STYLE));
            // The dialog manager draws the border of an edit or a list box
            // as a sunken edge; a list box shows its scroll bar only when
            // its items need it.
            platform::DWORD wanted = c.style;
            if (c.kind == platform::ControlKind::Edit || c.kind == platform::ControlKind::ListBox) {
                if ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0)
                    style |= WS_BORDER;
            }
            if (c.kind == platform::ControlKind::ListBox)
                wanted &= ~platform::DWORD(WS_VSCROLL);
            EXPECT_EQ(style & wanted, wanted);
            const bool icon =
                c.kind == platform::ControlKind::Static && (c.style & SS_TYPEMASK) == SS_ICON;
            if (!icon && c.kind != platform::ControlKind::ListBox) {
                EXPECT_EQ(windowText(control), c.text);
            }
            RECT at{};
            GetWindowRect(control, &at);
            MapWindowPoints(HWND_DESKTOP, window.handle, reinterpret_cast<::POINT*>(&at), 2);
            // The dialog manager converts the corner and the size each on
            // its own (the right edge is left plus the width): our edges
            // give the corner exactly, the far edges to a pixel.
            const platform::RECT edges = platform::MapDialogRect(units, c.x, c.y, c.cx, c.cy);
            const platform::RECT size = platform::MapDialogRect(units, 0, 0, c.cx, c.cy);
            EXPECT_EQ(at.left, edges.left);
            EXPECT_EQ(at.top, edges.top);
            if (!icon) { // an icon label takes its icon's size
                EXPECT_EQ(at.right - at.left, size.right);
                EXPECT_EQ(at.bottom - at.top, size.bottom);
                EXPECT_LE(std::abs(at.right - edges.right), 1);
                EXPECT_LE(std::abs(at.bottom - edges.bottom), 1);
            }
        }
    }
}

TEST(WindowsDialogTemplate, TextsAreUtf16AndItemsDwordAligned) {
    if (!haveDisplay())
        GTEST_SKIP() << "no display for wine's windows";
    platform::DialogTemplate dialog;
    dialog.caption = "Café 東京";
    dialog.style = DS_SETFONT | WS_POPUP | WS_CAPTION;
    dialog.cx = 100;
    dialog.cy = 40;
    for (const char* text : {"a", "ab", "Größe"}) {
        platform::ControlTemplate c;
        c.kind = platform::ControlKind::Static;
        c.id = 1000 + int(dialog.controls.size());
        c.text = text;
        c.style = WS_CHILD | WS_VISIBLE;
        c.cx = 40;
        c.cy = 8;
        dialog.controls.push_back(c);
    }
    const auto words = platform::win32::BuildDialogTemplateEx(dialog);
    Window window{CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                             nullptr, noHandling, 0)};
    ASSERT_NE(window.handle, nullptr);
    EXPECT_EQ(windowText(window.handle), "Café 東京");
    for (const auto& c : dialog.controls)
        EXPECT_EQ(windowText(GetDlgItem(window.handle, c.id)), c.text);
}

class WindowsRegistry : public ::testing::Test {
protected:
    // A key of this test's own, removed again.
    std::string m_path = "Software\\Corvane\\TessalyTest" + std::to_string(GetCurrentProcessId());
    std::wstring m_wide;
    void SetUp() override {
        const std::u16string u = platform::SystemToUtf16(m_path);
        m_wide.assign(u.begin(), u.end());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_wide.c_str()); }
};

TEST_F(WindowsRegistry, ValuesAreStringsOfTheKeyUnderTheCurrentUser) {
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.CreateKey(m_path + "\\1.0\\Settings"));
        EXPECT_EQ(registry.QueryValue("Output"), "");
        ASSERT_TRUE(registry.SetValue("Output", "C:\\Stile\\Café.style"));
        EXPECT_EQ(registry.QueryValue("Output"), "C:\\Stile\\Café.style");
        ASSERT_TRUE(registry.SetValue("Output", "x"));
        EXPECT_EQ(registry.QueryValue("Output"), "x");
        ASSERT_TRUE(registry.SetValue("Name", "東京"));
    }
    // Where the desktop's own tools see it: a REG_SZ in UTF-16.
    wchar_t text[64] = {};
    ::DWORD bytes = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (m_wide + L"\\1.0\\Settings").c_str(), L"Name",
                           RRF_RT_REG_SZ, nullptr, text, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(narrow(text), "東京");
    // Opened again (empty parts of the path do not count).
    platform::Registry again;
    ASSERT_TRUE(again.OpenKey(m_path + "\\\\1.0\\Settings\\"));
    EXPECT_EQ(again.QueryValue("Output"), "x");
    EXPECT_EQ(again.QueryValue("Missing"), "");
    again.Close();
    EXPECT_EQ(again.QueryValue("Output"), "");
    EXPECT_FALSE(again.SetValue("Output", "y"));
}

TEST_F(WindowsRegistry, PathsNotUnderSoftwareOrWithoutAnApplicationDoNotOpen) {
    for (const char* path :
         {"", "Software", "Software\\Corvane", "Hardware\\Corvane\\Tessaly", "\\\\\\"}) {
        SCOPED_TRACE(path);
        platform::Registry registry;
        EXPECT_FALSE(registry.OpenKey(path));
        EXPECT_FALSE(registry.CreateKey(path));
        EXPECT_FALSE(registry.SetValue("Output", "x"));
    }
    platform::Registry registry;
    EXPECT_TRUE(registry.OpenKey("software\\" + m_path.substr(9))); // any case of "Software"
}

} // namespace

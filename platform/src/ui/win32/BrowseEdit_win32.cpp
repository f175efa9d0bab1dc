// BrowseEdit on Win32: the "..." button is a BUTTON beside the edit. The
// edit is subclassed so that the button follows its enabled and shown state
// and goes with it; the dialog's window is subclassed so that the button's
// click reaches Browse, until this object or the window goes.

#include "platform/ui/BrowseEdit.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"
#include "platform/ui/Win32BackEnd.h"
#include "win32/DisplayScale.h"
#include "win32/WideText.h"

#include <commctrl.h>
#include <vector>

// The host's member has the name of the system's call, which <windows.h>
// makes a macro for its narrow and wide variants.
#undef GetOpenFileName

namespace platform {

namespace {

// The subclass id of ours on the edit. On the dialog's window each
// BrowseEdit has its own id (its Controls' address): a dialog with several
// browse buttons carries one subclass per button, where one shared id would
// leave only the last attached button's.
constexpr UINT_PTR kEditSubclass = 0x7E55;

std::wstring textOf(::HWND window) {
    std::vector<wchar_t> text(std::size_t(GetWindowTextLengthW(window)) + 1);
    GetWindowTextW(window, text.data(), int(text.size()));
    return text.data();
}

bool isEdit(::HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return CompareStringOrdinal(name, -1, L"Edit", -1, TRUE) == CSTR_EQUAL;
}

// Where the file dialog starts for the edit's text.
void startingPoint(const std::wstring& text, FileDialogRequest& request) {
    if (text.empty())
        return;
    const DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return;
    std::vector<wchar_t> path(size);
    wchar_t* name = nullptr;
    GetFullPathNameW(text.c_str(), size, path.data(), &name);
    const DWORD attributes = GetFileAttributesW(path.data());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        request.initialDir = win32::Narrow(path.data());
    } else if (name != nullptr) {
        request.initialFile = win32::Narrow(path.data());
        // The folder without its closing '\', unless it is a drive's root.
        std::wstring_view folder(path.data(), std::size_t(name - path.data()));
        if (folder.size() > 3 && folder.back() == L'\\')
            folder.remove_suffix(1);
        request.initialDir = win32::Narrow(folder);
    }
}

} // namespace

struct BrowseEdit::Controls {
    BrowseEdit* owner = nullptr;
    ::HWND edit = nullptr;
    ::HWND button = nullptr;
    ::HWND dialog = nullptr; // whose commands are watched for the button's click

    UINT_PTR dialogSubclass() const { return reinterpret_cast<UINT_PTR>(this); }

    void unhook() {
        if (edit != nullptr)
            RemoveWindowSubclass(edit, editProc, kEditSubclass);
        if (dialog != nullptr)
            RemoveWindowSubclass(dialog, dialogProc, dialogSubclass());
        edit = button = dialog = nullptr;
    }

    static LRESULT CALLBACK editProc(::HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                     DWORD_PTR data) {
        Controls& c = *reinterpret_cast<Controls*>(data);
        switch (message) {
        case WM_ENABLE:
            EnableWindow(c.button, BOOL(w));
            break;
        case WM_SHOWWINDOW:
            // Shown or hidden by the program (lParam 0), not with the dialog.
            if (l == 0)
                ShowWindow(c.button, w != 0 ? SW_SHOWNA : SW_HIDE);
            break;
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(l);
            if ((pos->flags & SWP_SHOWWINDOW) != 0)
                ShowWindow(c.button, SW_SHOWNA);
            else if ((pos->flags & SWP_HIDEWINDOW) != 0)
                ShowWindow(c.button, SW_HIDE);
            break;
        }
        case WM_DESTROY:
            // The button goes with its edit.
            if (IsWindow(c.button))
                DestroyWindow(c.button);
            c.unhook();
            break;
        default:
            break;
        }
        return DefSubclassProc(window, message, w, l);
    }

    static LRESULT CALLBACK dialogProc(::HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                       DWORD_PTR data) {
        Controls& c = *reinterpret_cast<Controls*>(data);
        if (message == WM_COMMAND && c.button != nullptr && reinterpret_cast<::HWND>(l) == c.button &&
            HIWORD(w) == BN_CLICKED) {
            c.owner->Browse();
            return 0;
        }
        if (message == WM_NCDESTROY)
            c.unhook();
        return DefSubclassProc(window, message, w, l);
    }
};

BrowseEdit::BrowseEdit() : m_controls(std::make_unique<Controls>()) {
    m_controls->owner = this;
}

BrowseEdit::~BrowseEdit() {
    m_controls->unhook();
}

BOOL BrowseEdit::Attach(int id, CDialog& dialog) {
    ::HWND edit = ToNative(dialog.GetDlgItem(id));
    const int buttonId = dialog.UnusedControlId();
    if (edit == nullptr || !isEdit(edit) || buttonId == 0)
        return FALSE;
    ::HWND parent = GetParent(edit);
    ::RECT old{};
    GetWindowRect(edit, &old);
    MapWindowPoints(nullptr, parent, reinterpret_cast<::POINT*>(&old), 2);
    const int height = old.bottom - old.top;
    // 25 pixels and a pixel's gap at 96 dpi, as on the other back end,
    // where sizes are in pixels of that scale; here in the display's own.
    const UINT dpi = win32::WindowDpi(parent);
    const int width = win32::Scaled(25, dpi);
    const int gap = win32::Scaled(1, dpi);
    const LONG_PTR editStyle = GetWindowLongPtrW(edit, GWL_STYLE);
    ::HWND button = CreateWindowExW(
        0, L"BUTTON", L"...", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, old.right - width, old.top,
        width, height, parent, reinterpret_cast<HMENU>(INT_PTR(buttonId)),
        GetModuleHandleW(nullptr), nullptr);
    if (button == nullptr)
        return FALSE;
    SetWindowPos(edit, nullptr, 0, 0, old.right - old.left - width - gap, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(button, WM_SETFONT, SendMessageW(edit, WM_GETFONT, 0, 0), FALSE);
    // Next after the edit in the tab order, which is the window order.
    SetWindowPos(button, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EnableWindow(button, IsWindowEnabled(edit));
    if ((editStyle & WS_VISIBLE) != 0)
        ShowWindow(button, SW_SHOWNA);
    m_controls->unhook();
    m_controls->edit = edit;
    m_controls->button = button;
    m_controls->dialog = parent;
    SetWindowSubclass(edit, Controls::editProc, kEditSubclass, DWORD_PTR(m_controls.get()));
    SetWindowSubclass(parent, Controls::dialogProc, m_controls->dialogSubclass(),
                      DWORD_PTR(m_controls.get()));
    dialog.AddControl(buttonId, FromNative(button), id);
    m_buttonId = buttonId;
    return TRUE;
}

HWND BrowseEdit::Edit() const {
    return FromNative(m_controls->edit);
}

HWND BrowseEdit::Button() const {
    return FromNative(m_controls->button);
}

void BrowseEdit::Browse() {
    ::HWND edit = m_controls->edit;
    if (edit == nullptr)
        return;
    FileDialogRequest request;
    request.owner = FromNative(GetAncestor(edit, GA_ROOT));
    request.title = Title;
    request.filter = Filter;
    startingPoint(textOf(edit), request);
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> cwd(size + 1);
    GetCurrentDirectoryW(size + 1, cwd.data());
    auto chosen = Host().GetOpenFileName(request);
    SetCurrentDirectoryW(cwd.data());
    if (chosen && m_controls->edit != nullptr)
        SetWindowTextW(m_controls->edit, win32::Wide(*chosen).c_str());
}

} // namespace platform

// CDialog on the window manager: the window is made from the template by
// CreateDialogIndirectParamW (hidden until the modal run begins), its
// controls are the template's own, and the modal run is a message loop of
// our own that disables the owner while it lasts.

// clang-format off: the layer's headers come first, <windows.h> makes
// macros of the names that WindowDefs.h declares.
#include "platform/ui/Dialog.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include "DialogTemplateEx.h"
#include "DisplayScale.h"
#include "LabelFit.h"
#include "RunningDialogs.h"
#include "WindowsApi.h"
#include "platform/CodePage.h"
#include "platform/ui/Win32BackEnd.h"
// clang-format on

#include <algorithm>
#include <cctype>
#include <deque>
#include <string_view>

namespace platform {

struct CDialog::Control {
    ControlTemplate layout;
    ::HWND hwnd = nullptr;
};

struct CDialog::NativeWindow {
    ::HWND hwnd = nullptr;
    ::HWND focus = nullptr;                      // where the focus goes when the run begins
    std::deque<std::function<void()>> whenShown; // RunWhenShown's work, in order
    HDC paintDc = nullptr;                       // while OnPaint runs

    static INT_PTR CALLBACK Procedure(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

// Posted by RunWhenShown: runs the first piece of work waiting.
constexpr UINT kRunWork = WM_APP + 0x31;

// The window property that holds a window's CDialog, for the modal loop's
// step that others call too (PreTranslateDialogMessage).
constexpr const wchar_t* kDialogProperty = L"Tessaly.CDialog";

// The modifier bits of an accelerator beside its virtual key.
constexpr int kShift = 0x1, kControl = 0x2, kAlt = 0x4;

std::wstring wide(const std::string& utf8) {
    const std::u16string u = SystemToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string narrow(const wchar_t* text, std::size_t length) {
    return Utf16ToSystem(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::string windowText(::HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    return narrow(text.data(), std::size_t(std::max(got, 0)));
}

bool isButtonKind(const ControlTemplate& c, DWORD kind) {
    return c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) == kind;
}

bool isIconLabel(const ControlTemplate& c) {
    return c.kind == ControlKind::Static && (c.style & SS_TYPEMASK) == SS_ICON;
}

// The dialog's icons follow its display's scale as its font does: each is
// made at the system's icon size (SM_CXICON, SM_CXSMICON) for `dpi`.
//
// An icon label's picture at `dpi`: the label takes the icon's size.
void setLabelIcon(::HWND label, const ControlTemplate& c, UINT dpi) {
    HICON icon = LoadIcon(UINT(std::atoi(c.text.c_str())));
    SendMessageW(
        label, STM_SETICON,
        reinterpret_cast<WPARAM>(win32::NativeIcon(icon, win32::SystemMetric(SM_CXICON, dpi))), 0);
}

// The window's big or small icon at `dpi`.
void setWindowIcon(::HWND window, HICON icon, bool big, UINT dpi) {
    const int size = win32::SystemMetric(big ? SM_CXICON : SM_CXSMICON, dpi);
    SendMessageW(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(win32::NativeIcon(icon, size)));
}

// A child's rectangle in its parent's client pixels.
::RECT childRect(::HWND child) {
    ::RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<::POINT*>(&r), 2);
    return r;
}

// Sizes the window so that its client area is `width` by `height`.
void setClientSize(::HWND hwnd, int width, int height) {
    ::RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    const int extraX = (window.right - window.left) - client.right;
    const int extraY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(hwnd, nullptr, 0, 0, width + extraX, height + extraY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rectangle DrawTextW needs for `text` in the window's font: with
// `wrapWidth` > 0 wrapped at that width, else its longest line.
::RECT measureText(::HWND window, const std::string& text, bool noPrefix, int wrapWidth) {
    HDC dc = GetDC(window);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    const std::wstring w = wide(text);
    ::RECT r{0, 0, wrapWidth, 0};
    UINT flags = DT_CALCRECT | DT_LEFT | DT_NOCLIP | DT_EXPANDTABS;
    if (noPrefix)
        flags |= DT_NOPREFIX;
    if (wrapWidth > 0)
        flags |= DT_WORDBREAK;
    DrawTextW(dc, w.c_str(), int(w.size()), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return r;
}

// Centres the window over its owner's window, or over the work area of its
// screen when it has none, keeping it inside that work area.
void centreOverOwner(::HWND hwnd, ::HWND owner) {
    ::RECT r{};
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : hwnd, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const ::RECT area = monitor.rcWork;
    ::RECT around = area;
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &around);
    int x = (around.left + around.right - w) / 2;
    int y = (around.top + around.bottom - h) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - w));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - h));
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int modifierState() {
    int mods = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= kShift;
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= kControl;
    if (GetKeyState(VK_MENU) < 0)
        mods |= kAlt;
    return mods;
}

// The virtual key of an accelerator's key name: a letter or digit, F1 to
// F24, or one of a few named keys; 0 for anything else.
int virtualKey(std::string name) {
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return name[0];
    if (name.size() >= 2 && name[0] == 'F' &&
        std::all_of(name.begin() + 1, name.end(), ::isdigit)) {
        const int n = std::atoi(name.c_str() + 1);
        return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
    }
    static const std::pair<const char*, int> named[] = {
        {"DEL", VK_DELETE},    {"DELETE", VK_DELETE}, {"INS", VK_INSERT}, {"INSERT", VK_INSERT},
        {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},  {"ESC", VK_ESCAPE}, {"SPACE", VK_SPACE},
        {"TAB", VK_TAB},       {"HOME", VK_HOME},     {"END", VK_END},    {"PGUP", VK_PRIOR},
        {"PGDOWN", VK_NEXT},   {"BACKSPACE", VK_BACK}};
    for (const auto& [text, key] : named)
        if (name == text)
            return key;
    return 0;
}

} // namespace

INT_PTR CALLBACK CDialog::NativeWindow::Procedure(::HWND hwnd, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        SetPropW(hwnd, kDialogProperty, reinterpret_cast<HANDLE>(self));
        self->m_window->hwnd = hwnd;
        return FALSE; // the focus is the platform's (OnInitDialog's answer)
    }
    auto* self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (self == nullptr || self->m_window == nullptr || self->m_window->hwnd != hwnd)
        return FALSE;
    switch (message) {
    case WM_COMMAND: {
        // The notifications the layer knows; the controls' others (focus,
        // EN_UPDATE) are not commands of the program.
        const UINT code = HIWORD(wParam);
        if (code != BN_CLICKED && code != LBN_SELCHANGE && code != LBN_DBLCLK && code != EN_CHANGE)
            return FALSE;
        const int id = LOWORD(wParam) == 0xFFFF ? IDC_STATIC : int(LOWORD(wParam));
        self->SendCommand(id, code);
        return TRUE;
    }
    case WM_SYSCOMMAND: {
        const UINT command = UINT(wParam) & 0xFFF0;
        if (command == SC_KEYMENU && lParam == ' ') {
            ::RECT r{};
            GetWindowRect(hwnd, &r);
            self->ShowSystemMenu(POINT{r.left, r.top + ::GetSystemMetrics(SM_CYCAPTION)});
            return TRUE;
        }
        if (command == SC_MOUSEMENU) {
            ::POINT p{};
            GetCursorPos(&p);
            self->ShowSystemMenu(FromNative(p));
            return TRUE;
        }
        if (command == SC_KEYMENU)
            return FALSE;
        self->OnSysCommand(UINT(wParam), LONG(lParam));
        return TRUE;
    }
    case WM_CLOSE:
        self->OnSysCommand(SC_CLOSE, 0);
        return TRUE;
    case WM_CONTEXTMENU: {
        // A right-click on the dialog itself or on a label; edits and lists
        // keep their own menus.
        ::HWND on = reinterpret_cast<::HWND>(wParam);
        wchar_t cls[16] = {};
        GetClassNameW(on, cls, 16);
        if (on == hwnd || lstrcmpiW(cls, L"Static") == 0) {
            ::POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
            if (lParam == -1)
                GetCursorPos(&p);
            self->ShowSystemMenu(FromNative(p));
            return TRUE;
        }
        return FALSE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        self->m_window->paintDc = BeginPaint(hwnd, &ps);
        self->OnPaint();
        self->m_window->paintDc = nullptr;
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    case WM_DPICHANGED: {
        // On a display of another scale the dialog manager scales the
        // template's controls and font; the icons are made again for it.
        const UINT dpi = LOWORD(wParam);
        for (const Control& c : self->m_controls)
            if (isIconLabel(c.layout))
                setLabelIcon(c.hwnd, c.layout, dpi);
        if (self->m_bigIcon != nullptr)
            setWindowIcon(hwnd, self->m_bigIcon, true, dpi);
        if (self->m_smallIcon != nullptr)
            setWindowIcon(hwnd, self->m_smallIcon, false, dpi);
        return FALSE; // and the dialog manager's scaling follows
    }
    case WM_SETCURSOR:
        if (win32::WaitCursorUp()) {
            SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)) /* IDC_WAIT */);
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_DROPFILES: {
        HDROP drop = reinterpret_cast<HDROP>(wParam);
        ::POINT at{};
        DragQueryPoint(drop, &at);
        std::vector<std::string> paths;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(std::size_t(length) + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), length + 1);
            paths.push_back(narrow(path.c_str(), length));
        }
        DragFinish(drop);
        ::HWND target = ChildWindowFromPointEx(hwnd, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        self->DropFiles(FromNative(target != nullptr ? target : hwnd), paths);
        return TRUE;
    }
    case kRunWork: {
        if (self->m_window->whenShown.empty())
            return TRUE;
        std::function<void()> work = std::move(self->m_window->whenShown.front());
        self->m_window->whenShown.pop_front();
        work();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

bool PreTranslateDialogMessage(::HWND dialog, ::MSG& message) {
    if (dialog == nullptr ||
        (message.hwnd != dialog && (message.hwnd == nullptr || !IsChild(dialog, message.hwnd))))
        return false;
    // A window of ours holds its CDialog; another dialog (a message box)
    // gets the keyboard's moves only.
    auto* self = static_cast<CDialog*>(GetPropW(dialog, kDialogProperty));
    if (self != nullptr && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        self->TranslateAccelerator(int(message.wParam), modifierState()))
        return true;
    return IsDialogMessageW(dialog, &message) != FALSE;
}

CDialog::CDialog(UINT templateId, CDialog* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::CDialog(DialogTemplate dialog, CDialog* parent)
    : m_templateId(dialog.resourceId), m_parent(parent), m_given(std::move(dialog)) {}

CDialog::~CDialog() {
    if (m_window != nullptr) {
        Host().StopAllTimers(*this);
        destroyWindow();
        detail::PopRunning(this);
    }
}

bool CDialog::createWindow(const DialogTemplate& dialog) {
    m_template = dialog;
    m_ended = false;
    m_result = 0;
    // Hidden until the run begins, and placed by us (over its owner).
    DialogTemplate hidden = dialog;
    hidden.style &= ~(WS_VISIBLE | DS_CENTER);
    const std::vector<std::uint16_t> words = win32::BuildDialogTemplateEx(hidden);
    ::HWND owner = ToNative(m_parent != nullptr ? m_parent->Window() : ActiveWindow());
    m_window = new NativeWindow;
    ::HWND hwnd = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
        &NativeWindow::Procedure, reinterpret_cast<LPARAM>(this));
    if (hwnd == nullptr) {
        delete m_window;
        m_window = nullptr;
        m_template.reset();
        return false;
    }
    m_window->hwnd = hwnd;
    // The base units of the font the window manager gave the dialog.
    ::RECT base{0, 0, 4, 8};
    ::MapDialogRect(hwnd, &base);
    m_units = {int(base.right), int(base.bottom)};
    if (dialog.style & WS_SYSMENU)
        m_systemMenu = std::make_unique<SystemMenu>(dialog.style);
    createControls();
    return true;
}

void CDialog::createControls() {
    // The window manager makes the children in template order, which is
    // also their order among the window's children.
    m_controls.clear();
    ::HWND child = GetWindow(m_window->hwnd, GW_CHILD);
    for (const ControlTemplate& c : m_template->controls) {
        if (child == nullptr)
            break;
        if (isIconLabel(c))
            setLabelIcon(child, c, win32::WindowDpi(m_window->hwnd));
        m_controls.push_back({c, child});
        child = GetWindow(child, GW_HWNDNEXT);
    }
    fitLabels();
}

void CDialog::fitLabels() {
    ::HWND hwnd = m_window->hwnd;
    std::vector<RECT> rects;
    std::vector<int> needed;
    for (const Control& c : m_controls) {
        rects.push_back(FromNative(childRect(c.hwnd)));
        const bool label = c.layout.kind == ControlKind::Static && !isIconLabel(c.layout);
        needed.push_back(
            label
                ? measureText(hwnd, c.layout.text, (c.layout.style & SS_NOPREFIX) != 0, 0).right + 1
                : 0);
    }
    ::RECT client{};
    ::GetClientRect(hwnd, &client);
    const int width = FitLabels(rects, needed, client.right, MapDialogRect(0, 0, 2, 0).right);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const ::RECT was = childRect(m_controls[i].hwnd);
        const RECT& r = rects[i];
        if (was.left != r.left || was.right != r.right)
            SetWindowPos(m_controls[i].hwnd, nullptr, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (width != client.right)
        setClientSize(hwnd, width, client.bottom);
}

void CDialog::onRadioClicked(std::size_t) {
    // The window manager's automatic radio buttons check themselves and
    // uncheck the rest of their WS_GROUP group; the click arrives as
    // BN_CLICKED.
}

void CDialog::destroyWindow() {
    m_accelerators.clear();
    m_systemMenu.reset();
    if (m_window != nullptr) {
        SetWindowLongPtrW(m_window->hwnd, DWLP_USER, 0);
        RemovePropW(m_window->hwnd, kDialogProperty);
        DestroyWindow(m_window->hwnd);
        delete m_window;
        m_window = nullptr;
    }
    m_controls.clear();
    m_template.reset();
}

void CDialog::focusFirstTabStop() {
    for (const Control& c : m_controls) {
        const LONG style = GetWindowLongW(c.hwnd, GWL_STYLE);
        if ((style & WS_TABSTOP) && !(style & WS_DISABLED) && (style & WS_VISIBLE)) {
            GotoDlgCtrl(c.layout.id);
            return;
        }
    }
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (m_window != nullptr)
        PostMessageW(m_window->hwnd, WM_NULL, 0, 0); // wakes the loop to see the end
}

int CDialog::RunModalLoop() {
    if (m_window == nullptr)
        return -1;
    if (m_ended)
        return m_result;
    ::HWND hwnd = m_window->hwnd;
    ::HWND owner = GetWindow(hwnd, GW_OWNER);
    centreOverOwner(hwnd, owner);
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    if (m_window->focus != nullptr && IsWindow(m_window->focus))
        SetFocus(m_window->focus);
    MSG msg{};
    while (!m_ended) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The application is quitting: pass the request on to the loops
            // outside this one.
            if (got == 0)
                PostQuitMessage(int(msg.wParam));
            m_result = IDCANCEL;
            m_ended = true;
            break;
        }
        if (PreTranslateDialogMessage(hwnd, msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner takes the activation back before this window goes (DoModal
    // destroys it next; hiding it first would cost a wait for the desktop
    // under some window systems, for nothing).
    if (disableOwner)
        EnableWindow(owner, TRUE);
    return m_result;
}

void CDialog::OnSysCommand(UINT id, LONG param) {
    if (m_window == nullptr)
        return;
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        SendCommand(IDCANCEL, BN_CLICKED);
        break;
    case SC_SIZE:
        if (!m_template || !(m_template->style & WS_THICKFRAME))
            break;
        [[fallthrough]];
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_RESTORE:
    case SC_MOVE:
        // The window manager's own handling (a drag of the caption arrives
        // as SC_MOVE with the hit-test code in the low bits).
        DefWindowProcW(m_window->hwnd, WM_SYSCOMMAND, id, param);
        break;
    default:
        break;
    }
}

void CDialog::OnPaint() {
    // The background is erased by BeginPaint; the controls paint themselves.
}

void CDialog::AddAccelerator(const std::string& keys, int id) {
    if (m_window == nullptr)
        return;
    int mods = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = keys.find('+', start);
        std::string part = keys.substr(start, plus == std::string::npos ? plus : plus - start);
        for (char& c : part)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (plus == std::string::npos) {
            const int key = virtualKey(part);
            if (key != 0)
                m_accelerators.emplace_back(key | (mods << 16), id);
            return;
        }
        if (part == "ctrl")
            mods |= kControl;
        else if (part == "shift")
            mods |= kShift;
        else if (part == "alt")
            mods |= kAlt;
        else
            return; // not a key sequence of ours
        start = plus + 1;
    }
}

BOOL CDialog::TranslateAccelerator(int key, int modifiers) {
    const int combined = key | (modifiers << 16);
    for (const auto& [keys, id] : m_accelerators) {
        if (keys == combined) {
            SendCommand(id, BN_CLICKED);
            return TRUE;
        }
    }
    return FALSE;
}

void CDialog::DragAcceptFiles(BOOL accept) {
    m_acceptFiles = accept;
    if (m_window != nullptr)
        ::DragAcceptFiles(m_window->hwnd, accept != FALSE);
}

void CDialog::DropFiles(HWND targetWindow, const std::vector<std::string>& paths) {
    if (!m_acceptFiles || paths.empty())
        return;
    ::HWND target = ToNative(targetWindow);
    int id = 0;
    for (const Control& c : m_controls)
        if (c.hwnd == target && c.layout.kind == ControlKind::Edit)
            id = c.layout.id;
    OnDropFiles(id, paths);
}

void CDialog::SendCommand(int id, UINT code) {
    if (m_window != nullptr)
        OnCommand(id, code);
}

void CDialog::RunWhenShown(std::function<void()> work) {
    if (m_window == nullptr)
        return;
    m_window->whenShown.push_back(std::move(work));
    PostMessageW(m_window->hwnd, kRunWork, 0, 0);
}

void CDialog::handleEnter() {
    // IsDialogMessageW turns Enter into the command of the focused or the
    // default push button.
}

void CDialog::handleClose() {
    OnSysCommand(SC_CLOSE, 0);
}

HWND CDialog::Window() const {
    return m_window != nullptr ? FromNative(m_window->hwnd) : nullptr;
}

void CDialog::SetWindowText(const std::string& text) {
    if (m_window != nullptr)
        SetWindowTextW(m_window->hwnd, wide(text).c_str());
}

std::string CDialog::GetWindowText() const {
    return m_window != nullptr ? windowText(m_window->hwnd) : std::string();
}

BOOL CDialog::IsIconic() const {
    return m_window != nullptr && ::IsIconic(m_window->hwnd);
}

RECT CDialog::GetClientRect() const {
    ::RECT r{};
    if (m_window != nullptr)
        ::GetClientRect(m_window->hwnd, &r);
    return FromNative(r);
}

HICON CDialog::SetIcon(HICON icon, BOOL big) {
    HICON& slot = big ? m_bigIcon : m_smallIcon;
    HICON previous = slot;
    slot = icon;
    if (m_window != nullptr)
        setWindowIcon(m_window->hwnd, icon, big != FALSE, win32::WindowDpi(m_window->hwnd));
    return previous;
}

UINT CDialog::TrackPopupMenuBelow(int id, const std::vector<MenuItem>& items) {
    ::HWND control = ToNative(GetDlgItem(id));
    if (control == nullptr)
        return 0;
    ::RECT r{};
    GetWindowRect(control, &r);
    return Host().TrackPopupMenu(Window(), items, POINT{r.left, r.bottom});
}

void CDialog::FitTextHeight(int id) {
    const Control* c = find(id);
    if (c == nullptr || c->layout.kind != ControlKind::Static || m_window == nullptr || !m_template)
        return;
    const RECT given = MapDialogRect(c->layout.x, c->layout.y, c->layout.cx, c->layout.cy);
    const ::RECT now = childRect(c->hwnd);
    const int width = now.right - now.left;
    const int needed =
        measureText(m_window->hwnd, GetDlgItemText(id), (c->layout.style & SS_NOPREFIX) != 0, width)
            .bottom;
    const int height = std::max<int>(given.bottom - given.top, needed);
    SetWindowPos(c->hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT whole = MapDialogRect(0, 0, m_template->cx, m_template->cy);
    const int templateHeight = whole.bottom - whole.top;
    const int margin = std::max<int>(0, templateHeight - given.bottom);
    ::RECT client{};
    ::GetClientRect(m_window->hwnd, &client);
    setClientSize(m_window->hwnd, client.right,
                  std::max<int>(templateHeight, now.top + height + margin));
}

const CDialog::Control* CDialog::find(int id) const {
    if (id == IDC_STATIC)
        return nullptr;
    for (const Control& c : m_controls)
        if (c.layout.id == id && IsWindow(c.hwnd))
            return &c;
    return nullptr;
}

HWND CDialog::GetDlgItem(int id) const {
    const Control* c = find(id);
    return c != nullptr ? FromNative(c->hwnd) : nullptr;
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    const Control* c = find(id);
    if (c == nullptr || c->layout.kind == ControlKind::ListBox)
        return;
    SetWindowTextW(c->hwnd, wide(text).c_str());
    // The caret after the new text, as the layer has it everywhere (the
    // window manager would leave it at the start): what is typed next
    // follows the text.
    if (c->layout.kind == ControlKind::Edit) {
        const int length = GetWindowTextLengthW(c->hwnd);
        SendMessageW(c->hwnd, EM_SETSEL, WPARAM(length), LPARAM(length));
    }
}

std::string CDialog::GetDlgItemText(int id) const {
    const Control* c = find(id);
    if (c == nullptr || c->layout.kind == ControlKind::ListBox)
        return {};
    return windowText(c->hwnd);
}

void CDialog::CheckDlgButton(int id, UINT check) {
    const Control* c = find(id);
    if (c == nullptr || c->layout.kind != ControlKind::Button)
        return;
    if (check == 2 &&
        (isButtonKind(c->layout, BS_AUTOCHECKBOX) || isButtonKind(c->layout, BS_CHECKBOX)))
        SendMessageW(c->hwnd, BM_SETSTYLE, BS_AUTO3STATE, TRUE); // a third state to show
    // Checking an automatic radio button unchecks the others of its group
    // under wine (a click does that everywhere). The program's check sets
    // this button alone, so it is made as a plain radio button meanwhile.
    const bool autoRadio = check != 0 && isButtonKind(c->layout, BS_AUTORADIOBUTTON);
    if (autoRadio)
        SetWindowLongW(c->hwnd, GWL_STYLE,
                       LONG((DWORD(GetWindowLongW(c->hwnd, GWL_STYLE)) & ~DWORD(BS_TYPEMASK)) |
                            BS_RADIOBUTTON));
    SendMessageW(c->hwnd, BM_SETCHECK,
                 check == 0 ? BST_UNCHECKED : (check == 2 ? BST_INDETERMINATE : BST_CHECKED), 0);
    if (autoRadio)
        SetWindowLongW(c->hwnd, GWL_STYLE,
                       LONG((DWORD(GetWindowLongW(c->hwnd, GWL_STYLE)) & ~DWORD(BS_TYPEMASK)) |
                            BS_AUTORADIOBUTTON));
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    const Control* c = find(id);
    if (c == nullptr || c->layout.kind != ControlKind::Button)
        return 0;
    const LRESULT state = SendMessageW(c->hwnd, BM_GETCHECK, 0, 0);
    return state == BST_CHECKED ? 1 : (state == BST_INDETERMINATE ? 2 : 0);
}

void CDialog::GotoDlgCtrl(int id) {
    const Control* c = find(id);
    if (c == nullptr || m_window == nullptr)
        return;
    m_window->focus = c->hwnd;
    SendMessageW(m_window->hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c->hwnd), TRUE);
    if (c->layout.kind == ControlKind::Edit)
        SendMessageW(c->hwnd, EM_SETSEL, 0, -1);
}

int CDialog::GetFocusId() const {
    if (m_window == nullptr)
        return 0;
    ::HWND focus = GetFocus();
    for (const Control& c : m_controls)
        if (focus != nullptr && (c.hwnd == focus || IsChild(c.hwnd, focus)))
            return c.layout.id;
    return 0;
}

int CDialog::AddString(int listId, const std::string& text) {
    const Control* c = find(listId);
    if (c == nullptr || c->layout.kind != ControlKind::ListBox)
        return -1;
    const std::wstring item = wide(text);
    int row = int(SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0));
    if (c->layout.style & LBS_SORT) {
        // After every item that is equal without regard to case, as typed.
        const int count = row;
        for (row = 0; row < count; ++row) {
            const int length = int(SendMessageW(c->hwnd, LB_GETTEXTLEN, WPARAM(row), 0));
            std::wstring there(std::size_t(length) + 1, L'\0');
            SendMessageW(c->hwnd, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(there.data()));
            if (CompareStringOrdinal(there.c_str(), length, item.c_str(), int(item.size()), TRUE) ==
                CSTR_GREATER_THAN)
                break;
        }
    }
    const LRESULT at =
        SendMessageW(c->hwnd, LB_INSERTSTRING, WPARAM(row), reinterpret_cast<LPARAM>(item.c_str()));
    return at < 0 ? -1 : int(at);
}

int CDialog::GetCount(int listId) const {
    const Control* c = find(listId);
    if (c == nullptr || c->layout.kind != ControlKind::ListBox)
        return 0;
    return int(SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0));
}

std::string CDialog::GetListText(int listId, int index) const {
    if (index < 0 || index >= GetCount(listId))
        return {};
    ::HWND list = find(listId)->hwnd;
    const int length = int(SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
    std::wstring text(std::size_t(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    return narrow(text.c_str(), std::size_t(length));
}

int CDialog::GetCurSel(int listId) const {
    const Control* c = find(listId);
    if (c == nullptr || c->layout.kind != ControlKind::ListBox)
        return -1;
    const LRESULT selected = SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : int(selected);
}

void CDialog::SetCurSel(int listId, int index) {
    const Control* c = find(listId);
    if (c == nullptr || c->layout.kind != ControlKind::ListBox)
        return;
    const int before = GetCurSel(listId);
    const int after = index < 0 || index >= GetCount(listId) ? -1 : index;
    SendMessageW(c->hwnd, LB_SETCURSEL, WPARAM(after), 0);
    // As a click would, a change of the selection by the program is told
    // to a notifying list (the window manager itself tells only clicks).
    if (before != after && (c->layout.style & LBS_NOTIFY))
        SendCommand(listId, LBN_SELCHANGE);
}

void CDialog::AddControl(int id, HWND control, int after) {
    ::HWND hwnd = ToNative(control);
    ControlTemplate layout;
    layout.kind = ControlKind::Button;
    layout.id = id;
    layout.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    SetWindowLongPtrW(hwnd, GWLP_ID, id);
    auto at = m_controls.end();
    if (after != 0) {
        at = std::find_if(m_controls.begin(), m_controls.end(),
                          [after](const Control& c) { return c.layout.id == after; });
        if (at != m_controls.end()) {
            // Next in the tab order, which is the order of the children.
            SetWindowPos(hwnd, at->hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ++at;
        }
    }
    m_controls.insert(at, Control{layout, hwnd});
}

HWND CDialog::ClientArea() const {
    return Window();
}

void CDialog::PlaceChild(HWND childWindow, const RECT& pixels) {
    ::HWND child = ToNative(childWindow);
    if (m_window == nullptr || child == nullptr)
        return;
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    SetWindowLongW(child, GWL_STYLE, LONG((DWORD(style) & ~DWORD(WS_POPUP)) | WS_CHILD));
    SetParent(child, m_window->hwnd);
    SetWindowPos(child, nullptr, pixels.left, pixels.top, pixels.right - pixels.left,
                 pixels.bottom - pixels.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

struct PaintContext::Painter {
    HDC dc;
    ::HWND window;
};

PaintContext::PaintContext(CDialog& dialog) : m_dialog(dialog) {
    if (dialog.m_window != nullptr && dialog.m_window->paintDc != nullptr)
        m_painter =
            std::make_unique<Painter>(Painter{dialog.m_window->paintDc, dialog.m_window->hwnd});
}

PaintContext::~PaintContext() = default;

void PaintContext::EraseIconBackground() {
    if (!m_painter)
        return;
    ::RECT r{};
    ::GetClientRect(m_painter->window, &r);
    FillRect(m_painter->dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

void PaintContext::DrawIcon(int x, int y, HICON icon) {
    if (!m_painter || icon == nullptr)
        return;
    const int size = ::GetSystemMetrics(SM_CXICON);
    DrawIconEx(m_painter->dc, x, y, win32::NativeIcon(icon, size), size, size, 0, nullptr,
               DI_NORMAL);
}

} // namespace platform

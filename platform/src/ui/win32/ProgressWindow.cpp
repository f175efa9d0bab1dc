// The Win32 progress window: a captioned popup with a text, a progress bar
// and Cancel, made once the work has taken its delay and centred over its
// owner. From the start every other window of the thread is disabled, and
// the input that reaches one anyway while the messages are pumped is
// dropped; only the progress window's own input passes (Cancel, Escape,
// Enter or Space on the button, the close box), and each of these cancels.

#include "platform/ui/WindowDefs.h"
#include "win32/DisplayScale.h"
#include "win32/HostWindows.h"
#include "win32/WideText.h"

#include <algorithm>
#include <commctrl.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TessalyProgressWindow";
// Messages are pumped this often while the work runs, so the windows
// repaint and Cancel answers without slowing the work down.
constexpr ULONGLONG kEventsEveryMs = 15;
// The bar counts in thousandths of the total.
constexpr int kSteps = 1000;
// The window's client area and its parts, in dialog units of its font (a
// quarter of a letter's average width across, an eighth of a line down), so
// that they grow with the font at every display scale.
constexpr int kWidth = 206;
constexpr int kMargin = 7;
constexpr int kTextLines = 2; // the text and the bytes below it
constexpr int kBarHeight = 10;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
// The least room beside the button's text: this much each side across, and
// half of it in all down.
constexpr int kButtonPadding = 8;
constexpr int kGap = 5;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr wchar_t kCancel[] = L"Cancel";

// The size `text` takes in `font`: with `wrapWidth` > 0 wrapped at that
// width as the label wraps it, else its widest line.
SIZE textSize(HFONT font, const std::wstring& text, int wrapWidth) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    ::RECT r{0, 0, wrapWidth, 0};
    UINT flags = DT_CALCRECT | DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP;
    if (wrapWidth > 0)
        flags |= DT_WORDBREAK;
    DrawTextW(dc, text.c_str(), int(text.size()), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Where the parts go in the client area.
struct Layout {
    ::RECT text;
    ::RECT bar;
    ::RECT button;
    SIZE client;
};

Layout layoutFor(HFONT font, const std::wstring& label) {
    const DialogBaseUnits units = BaseUnitsOf(font);
    const auto across = [&](int cx) { return MapDialogRect(units, 0, 0, cx, 0).right; };
    const auto down = [&](int cy) { return MapDialogRect(units, 0, 0, 0, cy).bottom; };
    Layout l{};
    const int margin = across(kMargin);
    const int width = across(kWidth);
    const int inner = width - 2 * margin;
    const int textHeight = std::max(kTextLines * units.y, int(textSize(font, label, inner).cy));
    int top = down(kMargin);
    l.text = {margin, top, margin + inner, top + textHeight};
    top += textHeight + down(kGap);
    l.bar = {margin, top, margin + inner, top + down(kBarHeight)};
    top = l.bar.bottom + down(kGap);
    const SIZE cancel = textSize(font, kCancel, 0);
    const int buttonWidth =
        std::max(across(kButtonWidth), int(cancel.cx) + 2 * across(kButtonPadding));
    const int buttonHeight =
        std::max(down(kButtonHeight), int(cancel.cy) + down(kButtonPadding) / 2);
    l.button = {width - margin - buttonWidth, top, width - margin, top + buttonHeight};
    l.client = {width, l.button.bottom + down(kMargin)};
    return l;
}

enum ChildId { kTextId = 100, kBarId = 101 };

std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::ptrdiff_t at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

bool isInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_CLOSE ||
           message == WM_CONTEXTMENU || message == WM_DROPFILES || message == WM_SYSCOMMAND;
}

class Win32ProgressWindow : public ProgressWindow {
public:
    Win32ProgressWindow(::HWND owner, const std::string& title, unsigned delayMs)
        : m_owner(owner), m_title(Wide(title)), m_delayMs(delayMs), m_started(GetTickCount64()) {
        disableOthers();
    }

    ~Win32ProgressWindow() override {
        // Enabled again before the window goes, so that the activation
        // returns to the owner and not to another program.
        for (::HWND window : m_disabled)
            if (IsWindow(window))
                EnableWindow(window, TRUE);
        if (m_window != nullptr) {
            if (m_owner != nullptr && IsWindow(m_owner))
                SetActiveWindow(GetAncestor(m_owner, GA_ROOT));
            DestroyWindow(m_window);
        }
        if (m_font != nullptr)
            DeleteObject(m_font);
    }

    bool Update(const std::string& text, std::uint64_t done, std::uint64_t total) override {
        if (m_cancelled)
            return false;
        bool shown = false;
        const std::wstring label = Wide(ProgressText(text, done, total));
        if (m_window == nullptr && GetTickCount64() - m_started >= m_delayMs) {
            show(label);
            shown = true;
        }
        if (m_window != nullptr) {
            if (label != m_label)
                setLabel(label);
            setBar(done, total);
        }
        if (shown || GetTickCount64() - m_lastEvents >= kEventsEveryMs) {
            pump();
            m_lastEvents = GetTickCount64();
        }
        return !m_cancelled;
    }

private:
    static LRESULT CALLBACK windowProc(::HWND window, UINT message, WPARAM w, LPARAM l) {
        auto* self =
            reinterpret_cast<Win32ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<Win32ProgressWindow*>(
                reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
        }
        if (self != nullptr) {
            switch (message) {
            case WM_COMMAND:
                if (LOWORD(w) == IDCANCEL) {
                    self->m_cancelled = true;
                    return 0;
                }
                break;
            case WM_CLOSE:
                // Cancel; the window stays until the work has stopped.
                self->m_cancelled = true;
                return 0;
            case WM_GETDPISCALEDSIZE:
                // Asked before a move to a display of another scale: the
                // size the window takes there, so that the rectangle the
                // system then suggests holds the layout.
                return self->sizeAt(UINT(w), *reinterpret_cast<SIZE*>(l)) ? TRUE : FALSE;
            case WM_DPICHANGED:
                self->changeDpi(LOWORD(w), reinterpret_cast<const ::RECT*>(l));
                return 0;
            case WM_CTLCOLORSTATIC:
                SetBkMode(HDC(w), TRANSPARENT);
                return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
            case WM_NCDESTROY:
                // Gone before the work ended: as if it had been closed.
                self->m_window = nullptr;
                self->m_cancelled = true;
                break;
            default:
                break;
            }
        }
        return DefWindowProcW(window, message, w, l);
    }

    static void registerClass() {
        static const bool registered = [] {
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
            InitCommonControlsEx(&controls);
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = windowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            wc.lpszClassName = kClassName;
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
    }

    // Every enabled, shown top-level window of this thread, disabled.
    void disableOthers() {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](::HWND window, LPARAM self) -> BOOL {
                if (IsWindowVisible(window) && IsWindowEnabled(window)) {
                    EnableWindow(window, FALSE);
                    reinterpret_cast<Win32ProgressWindow*>(self)->m_disabled.push_back(window);
                }
                return TRUE;
            },
            LPARAM(this));
    }

    void show(const std::wstring& label) {
        registerClass();
        ::HWND over = m_owner != nullptr ? GetAncestor(m_owner, GA_ROOT) : nullptr;
        // Laid out for the owner's display, where the window appears; a
        // window on another display is laid out again once it is there.
        m_dpi = WindowDpi(over);
        m_font = CreateMessageFont(m_dpi);
        m_label = label;
        const Layout layout = layoutFor(font(), label);
        const SIZE size = frameSize(layout);
        // Centred over the owner's window, or the screen's work area.
        ::RECT around{};
        if (over == nullptr || !GetWindowRect(over, &around))
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
        const int x = around.left + (around.right - around.left - size.cx) / 2;
        const int y = around.top + (around.bottom - around.top - size.cy) / 2;
        HINSTANCE instance = GetModuleHandleW(nullptr);
        m_window = CreateWindowExW(kExStyle, kClassName, m_title.c_str(), kStyle, x, y, size.cx,
                                   size.cy, over, nullptr, instance, this);
        if (m_window == nullptr)
            return;
        const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD childStyle, int id,
                               const ::RECT& r) {
            ::HWND made = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | childStyle, r.left,
                                          r.top, r.right - r.left, r.bottom - r.top, m_window,
                                          reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
            SendMessageW(made, WM_SETFONT, WPARAM(font()), FALSE);
            return made;
        };
        m_text = child(L"STATIC", label.c_str(), SS_LEFT | SS_NOPREFIX, kTextId, layout.text);
        m_bar = child(PROGRESS_CLASSW, L"", 0, kBarId, layout.bar);
        SendMessageW(m_bar, PBM_SETRANGE32, 0, kSteps);
        m_button =
            child(L"BUTTON", kCancel, WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, layout.button);
        m_textHeight = layout.text.bottom - layout.text.top;
        if (const UINT dpi = WindowDpi(m_window); dpi != m_dpi)
            changeDpi(dpi, nullptr);
        ShowWindow(m_window, SW_SHOW);
        SetFocus(m_button);
        UpdateWindow(m_window);
    }

    HFONT font() const {
        return m_font != nullptr ? m_font : HFONT(GetStockObject(DEFAULT_GUI_FONT));
    }

    SIZE frameSize(const Layout& layout) const { return frameSize(layout, m_dpi); }

    static SIZE frameSize(const Layout& layout, UINT dpi) {
        ::RECT frame{0, 0, layout.client.cx, layout.client.cy};
        AdjustFrame(frame, kStyle, kExStyle, dpi);
        return SIZE{frame.right - frame.left, frame.bottom - frame.top};
    }

    // The window's size at `dpi` in the message font of that scale.
    bool sizeAt(UINT dpi, SIZE& size) const {
        HFONT font = CreateMessageFont(dpi);
        if (font == nullptr)
            return false;
        size = frameSize(layoutFor(font, m_label), dpi);
        DeleteObject(font);
        return true;
    }

    // The parts placed for the current font and text, and the window sized
    // to hold them: at `at` when given (the system's choice on a move to
    // another display), else about the same centre.
    void arrange(const ::RECT* at) {
        const Layout layout = layoutFor(font(), m_label);
        const auto place = [](::HWND control, const ::RECT& r) {
            SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        };
        place(m_text, layout.text);
        place(m_bar, layout.bar);
        place(m_button, layout.button);
        m_textHeight = layout.text.bottom - layout.text.top;
        const SIZE size = frameSize(layout);
        ::RECT now{};
        GetWindowRect(m_window, &now);
        const int x = at != nullptr ? at->left : (now.left + now.right - size.cx) / 2;
        const int y = at != nullptr ? at->top : (now.top + now.bottom - size.cy) / 2;
        SetWindowPos(m_window, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(m_window, nullptr, TRUE);
    }

    // The window moved to a display of another scale: the message font of
    // that scale, and the parts laid out again in it.
    void changeDpi(UINT dpi, const ::RECT* suggested) {
        HFONT made = CreateMessageFont(dpi);
        if (made == nullptr)
            return;
        m_dpi = dpi;
        for (::HWND control : {m_text, m_bar, m_button})
            SendMessageW(control, WM_SETFONT, WPARAM(made), TRUE);
        if (m_font != nullptr)
            DeleteObject(m_font);
        m_font = made;
        arrange(suggested);
    }

    // A new text that may need more lines than the label has.
    void setLabel(const std::wstring& label) {
        SetWindowTextW(m_text, label.c_str());
        const bool longer = label.size() > m_label.size();
        m_label = label;
        if (longer) {
            const Layout layout = layoutFor(font(), label);
            if (layout.text.bottom - layout.text.top > m_textHeight)
                arrange(nullptr);
        }
    }

    // The bar at `done` of `total`, or moving on its own while the total is
    // unknown.
    void setBar(std::uint64_t done, std::uint64_t total) {
        const bool marquee = total == 0;
        if (marquee != m_marquee) {
            const LONG_PTR style = GetWindowLongPtrW(m_bar, GWL_STYLE);
            SetWindowLongPtrW(m_bar, GWL_STYLE,
                              marquee ? style | PBS_MARQUEE : style & ~LONG_PTR(PBS_MARQUEE));
            SendMessageW(m_bar, PBM_SETMARQUEE, marquee, 0);
            m_marquee = marquee;
        }
        if (!marquee)
            SendMessageW(m_bar, PBM_SETPOS, WPARAM(std::min(done, total) * kSteps / total), 0);
    }

    bool isOwn(::HWND window) const {
        return m_window != nullptr && window != nullptr &&
               (window == m_window || IsChild(m_window, window));
    }

    // Delivers what is waiting: paints and everything else for every
    // window, input only for the progress window's own.
    void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // For the loop that runs after the work.
                PostQuitMessage(int(msg.wParam));
                return;
            }
            if (isInput(msg.message)) {
                if (!isOwn(msg.hwnd))
                    continue; // dropped, never delivered afterwards
                if (msg.message == WM_KEYDOWN &&
                    (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
                    m_cancelled = true;
                    continue;
                }
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    ::HWND m_owner;
    std::wstring m_title;
    unsigned m_delayMs;
    ULONGLONG m_started;
    ULONGLONG m_lastEvents = 0;
    ::HWND m_window = nullptr;
    ::HWND m_text = nullptr;
    ::HWND m_bar = nullptr;
    ::HWND m_button = nullptr;
    HFONT m_font = nullptr;
    UINT m_dpi = 96;
    int m_textHeight = 0;
    std::wstring m_label;
    bool m_marquee = false;
    bool m_cancelled = false;
    std::vector<::HWND> m_disabled;
};

} // namespace

std::string ProgressText(const std::string& text, std::uint64_t done, std::uint64_t total) {
    if (total == 0)
        return text;
    return text + "\n" + grouped(done) + " of " + grouped(total) + " bytes";
}

std::unique_ptr<ProgressWindow> MakeProgressWindow(::HWND owner, const std::string& title,
                                                   unsigned delayMs) {
    return std::make_unique<Win32ProgressWindow>(owner, title, delayMs);
}

} // namespace platform::win32

// The Win32 progress window: a captioned popup with a text, a progress bar
// and Cancel, made once the work has taken its delay and centred over its
// owner. From the start every other window of the thread is disabled, and
// the input that reaches one anyway while the messages are pumped is
// dropped; only the progress window's own input passes (Cancel, Escape,
// Enter or Space on the button, the close box), and each of these cancels.

#include "platform/ui/WindowDefs.h"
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
// The window's client area and its parts, in pixels at 96 dpi.
constexpr int kWidth = 360;
constexpr int kMargin = 11;
constexpr int kTextHeight = 36;
constexpr int kBarHeight = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 8;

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
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_CLOSE || message == WM_CONTEXTMENU || message == WM_DROPFILES ||
           message == WM_SYSCOMMAND;
}

class Win32ProgressWindow : public ProgressWindow {
public:
    Win32ProgressWindow(::HWND owner, const std::string& title, unsigned delayMs)
        : m_owner(owner), m_title(Wide(title)), m_delayMs(delayMs),
          m_started(GetTickCount64()) {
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
            if (label != m_label) {
                SetDlgItemTextW(m_window, kTextId, label.c_str());
                m_label = label;
            }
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
        auto* self = reinterpret_cast<Win32ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        const DWORD exStyle = WS_EX_DLGMODALFRAME;
        const int height = kMargin + kTextHeight + kGap + kBarHeight + kGap + kButtonHeight + kMargin;
        ::RECT frame{0, 0, kWidth, height};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        const int w = frame.right - frame.left;
        const int h = frame.bottom - frame.top;
        // Centred over the owner's window, or the screen's work area.
        ::RECT over{};
        if (m_owner == nullptr || !GetWindowRect(GetAncestor(m_owner, GA_ROOT), &over))
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
        const int x = over.left + (over.right - over.left - w) / 2;
        const int y = over.top + (over.bottom - over.top - h) / 2;
        HINSTANCE instance = GetModuleHandleW(nullptr);
        m_window = CreateWindowExW(exStyle, kClassName, m_title.c_str(), style, x, y, w, h,
                                   m_owner != nullptr ? GetAncestor(m_owner, GA_ROOT) : nullptr,
                                   nullptr, instance, this);
        if (m_window == nullptr)
            return;
        HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            m_font = font = CreateFontIndirectW(&metrics.lfMessageFont);
        const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD childStyle, int id,
                               int cx, int cy, int cw, int ch) {
            ::HWND made = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | childStyle, cx, cy,
                                          cw, ch, m_window, reinterpret_cast<HMENU>(INT_PTR(id)),
                                          instance, nullptr);
            SendMessageW(made, WM_SETFONT, WPARAM(font), FALSE);
            return made;
        };
        int top = kMargin;
        child(L"STATIC", label.c_str(), SS_LEFT | SS_NOPREFIX, kTextId, kMargin, top,
              kWidth - 2 * kMargin, kTextHeight);
        m_label = label;
        top += kTextHeight + kGap;
        m_bar = child(PROGRESS_CLASSW, L"", 0, kBarId, kMargin, top, kWidth - 2 * kMargin,
                      kBarHeight);
        SendMessageW(m_bar, PBM_SETRANGE32, 0, kSteps);
        top += kBarHeight + kGap;
        m_button = child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL,
                         kWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
        ShowWindow(m_window, SW_SHOW);
        SetFocus(m_button);
        UpdateWindow(m_window);
    }

    // The bar at `done` of `total`, or moving on its own while the total is
    // unknown.
    void setBar(std::uint64_t done, std::uint64_t total) {
        const bool marquee = total == 0;
        if (marquee != m_marquee) {
            const LONG_PTR style = GetWindowLongPtrW(m_bar, GWL_STYLE);
            SetWindowLongPtrW(m_bar, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~LONG_PTR(PBS_MARQUEE));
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
                if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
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
    ::HWND m_bar = nullptr;
    ::HWND m_button = nullptr;
    HFONT m_font = nullptr;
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

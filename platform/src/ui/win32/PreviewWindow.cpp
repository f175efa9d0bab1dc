/*
 * Keeps a preview picture in memory as 32-bit pixels and shows it through a child window. Drawing
 * through the device context changes the buffer, then reports the touched rectangle, which is both
 * invalidated and remembered in a region. WM_PAINT compares that region with the update region: if
 * the visible pane needs repainting for another reason, the repaint handler draws the picture
 * afresh, otherwise the kept pixels are copied out. The window class is registered before the
 * first window, and the pane is attached to its window after creation and deleted with it.
 */
#include "win32/PreviewWindow.h"

#include <algorithm>
#include <functional>
#include <vector>
#include <windowsx.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TessalyPreviewPane";

// The dialog's background as a pixel of the surface (0xFFRRGGBB).
std::uint32_t background() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    // A COLORREF holds red in its lowest byte, so the channels change places: red 0x10, green
    // 0x20, blue 0x30 comes in as 0x00302010 and leaves as 0xFF102030.
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
           std::uint32_t(GetBValue(c));
}

// A region that frees itself.
class Region {
public:
    // Takes ownership of the handle. The default is an empty region rather than null, because
    // CombineRgn and GetWindowRgn need an existing region to write into.
    explicit Region(HRGN handle = CreateRectRgn(0, 0, 0, 0)) : m_handle(handle) {}
    ~Region() { DeleteObject(m_handle); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    HRGN get() const { return m_handle; }
    // Whether nothing of this region lies outside `other`.
    bool within(HRGN other) const {
        Region rest;
        // An empty region is within any other. A failed CombineRgn returns ERROR, which differs
        // from NULLREGION, and so counts as not within.
        return CombineRgn(rest.get(), m_handle, other, RGN_DIFF) == NULLREGION;
    }
    void add(HRGN other) { CombineRgn(m_handle, m_handle, other, RGN_OR); }
    void clear() { SetRectRgn(m_handle, 0, 0, 0, 0); }

private:
    HRGN m_handle;
};

class PreviewWindow : public PreviewPane {
public:
    explicit PreviewWindow(::HWND window) : m_window(window) {
        ::RECT client{};
        GetClientRect(window, &client);
        // At least one pixel each way, so the buffer is never empty, even for a client area of no
        // size.
        m_width = std::max(1, int(client.right));
        m_height = std::max(1, int(client.bottom));
        m_pixels.assign(std::size_t(m_width) * std::size_t(m_height), background());
        m_dc.SetDrawnCallback([this](const RECT& r) { drawn(r); });
    }

    DeviceContext& Dc() override { return m_dc; }

    // Cuts the visible siblings out of the pane's window region. The result is a snapshot: after
    // the pane or a sibling moves, changes size or is shown, it holds the old shapes until the
    // next call.
    void KeepClearOfSiblings() override {
        ::HWND parent = GetParent(m_window);
        if (parent == nullptr)
            return;
        SetWindowLongPtrW(m_window, GWL_STYLE,
                          GetWindowLongPtrW(m_window, GWL_STYLE) | WS_CLIPSIBLINGS);
        // HWND_BOTTOM, which names the handle type of the global namespace.
        SetWindowPos(m_window, reinterpret_cast<::HWND>(1), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::RECT own{};
        GetWindowRect(m_window, &own);
        HRGN shown = CreateRectRgn(0, 0, own.right - own.left, own.bottom - own.top);
        for (::HWND sibling = GetWindow(parent, GW_CHILD); sibling != nullptr;
             sibling = GetWindow(sibling, GW_HWNDNEXT)) {
            // A control counts unless it was hidden itself.
            if (sibling == m_window || (GetWindowLongPtrW(sibling, GWL_STYLE) & WS_VISIBLE) == 0)
                continue;
            ::RECT r{};
            GetWindowRect(sibling, &r);
            // Window regions count from the window's own corner, so screen positions are shifted.
            // With the pane at (100, 100) and a sibling from (250, 150) to (350, 180), the part
            // removed runs from (150, 50) to (250, 80).
            const Region covered(CreateRectRgn(r.left - own.left, r.top - own.top,
                                               r.right - own.left, r.bottom - own.top));
            CombineRgn(shown, shown, covered.get(), RGN_DIFF);
        }
        SetWindowRgn(m_window, shown, TRUE); // the window owns the region now
    }

    void Clear() override {
        std::fill(m_pixels.begin(), m_pixels.end(), background());
        ::RECT all{0, 0, m_width, m_height};
        // Asking for the whole surface also keeps the next paint from calling the repaint handler,
        // so the pane stays clear until something is drawn.
        ask(all);
    }

    void SetRepaintHandler(std::function<void(DeviceContext&)> handler) override {
        m_repaint = std::move(handler);
    }

    void SetContextMenuHandler(std::function<void(const POINT&)> handler) override {
        m_contextMenu = std::move(handler);
    }

    ::HWND Window() const { return m_window; }

    static LRESULT CALLBACK windowProc(::HWND window, UINT message, WPARAM w, LPARAM l) {
        // Null while CreateWindowExW is still running and again after WM_NCDESTROY; messages at
        // those times get the default handling.
        auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr)
            return DefWindowProcW(window, message, w, l);
        switch (message) {
        case WM_PAINT:
            self->paint();
            return 0;
        case WM_ERASEBKGND:
            return 1; // the surface covers the whole window
        case WM_SIZE:
            self->resize(LOWORD(l), HIWORD(l));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (self->m_contextMenu)
                SetFocus(window);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // The Menu key and Shift+F10 while the pane has the focus: the
            // menu at the pane's corner, once (on the press; the release,
            // which would make another, is swallowed).
            if (self->m_contextMenu &&
                (w == VK_APPS || (w == VK_F10 && GetKeyState(VK_SHIFT) < 0))) {
                if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
                    self->showContextMenu(-1, -1);
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (self->m_contextMenu) {
                // The signed macros matter on displays left of or above the primary one: x = -100
                // would read as 65436 through LOWORD.
                self->showContextMenu(GET_X_LPARAM(l), GET_Y_LPARAM(l));
                return 0;
            }
            break; // to the dialog, as without a pane
        case WM_NCDESTROY:
            // Detached before the delete, so a message arriving later finds null and not a deleted
            // pane.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete self;
            return DefWindowProcW(window, message, w, l);
        default:
            break;
        }
        return DefWindowProcW(window, message, w, l);
    }

private:
    // The handler with the screen point (x, y); -1, -1 (from a key): the
    // pane's top-left corner.
    void showContextMenu(int x, int y) {
        ::POINT at{x, y};
        if (x == -1 && y == -1) {
            at = ::POINT{0, 0};
            ClientToScreen(m_window, &at);
        }
        // Called through a copy, so the handler may replace m_contextMenu while it runs. No member
        // is used after the call, so it may also destroy the window.
        const auto handler = m_contextMenu;
        handler(POINT{LONG(at.x), LONG(at.y)});
    }

    PixelSurface surface() {
        return PixelSurface{m_pixels.data(), m_width, m_height, m_width};
    }

    void ask(const ::RECT& r) {
        const Region part(CreateRectRgnIndirect(&r));
        m_asked.add(part.get());
        InvalidateRect(m_window, &r, FALSE);
    }

    void drawn(const RECT& r) {
        // The repaint handler draws inside WM_PAINT, which shows it.
        if (m_redrawing)
            return;
        ask(::RECT{r.left, r.top, r.right, r.bottom});
    }

    // What of the window can be seen: its region when it has one.
    void whole(Region& out) const {
        // Parts cut away by KeepClearOfSiblings must not count, since they cannot be seen.
        // GetWindowRgn returns ERROR when no region is set, and the full rectangle then stands.
        SetRectRgn(out.get(), 0, 0, m_width, m_height);
        Region shape;
        if (GetWindowRgn(m_window, shape.get()) != ERROR)
            CombineRgn(out.get(), out.get(), shape.get(), RGN_AND);
    }

    void paint() {
        Region update;
        // Must come before BeginPaint, which validates the window and so empties the update
        // region.
        GetUpdateRgn(m_window, update.get(), FALSE);
        Region all;
        whole(all);
        // A repaint of the whole pane that no drawing asked for: the picture
        // is drawn again from a clear surface.
        if (m_repaint && all.within(update.get()) && !all.within(m_asked.get())) {
            // For example, in a 200 by 100 pane where drawing asked for 50 by 20, uncovering all
            // of it leads here; after Clear() it does not, and the cleared pixels are shown.
            std::fill(m_pixels.begin(), m_pixels.end(), background());
            m_redrawing = true;
            const auto handler = m_repaint;
            handler(m_dc);
            m_redrawing = false;
        }
        // This paint answers what was asked so far; left in place, old requests would make a later
        // full repaint look like one that drawing asked for.
        m_asked.clear();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_window, &ps);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height; // top-down, as the surface
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ::SetDIBitsToDevice(dc, 0, 0, DWORD(m_width), DWORD(m_height), 0, 0, 0, UINT(m_height),
                            m_pixels.data(), &info, DIB_RGB_COLORS);
        EndPaint(m_window, &ps);
    }

    void resize(int width, int height) {
        width = std::max(1, width);
        height = std::max(1, height);
        if (width == m_width && height == m_height)
            return;
        std::vector<std::uint32_t> grown(std::size_t(width) * std::size_t(height), background());
        // Copied row by row because the row length changes: going from 100 to 150 wide, row 2
        // moves from index 200 to 300. Added space keeps the background, and what no longer fits
        // is lost.
        for (int y = 0; y < std::min(height, m_height); ++y)
            std::copy_n(m_pixels.begin() + std::ptrdiff_t(y) * m_width, std::min(width, m_width),
                        grown.begin() + std::ptrdiff_t(y) * width);
        m_pixels = std::move(grown);
        m_width = width;
        m_height = height;
    }

    ::HWND m_window;
    int m_width = 1;
    int m_height = 1;
    std::vector<std::uint32_t> m_pixels; // declared before m_dc, which draws onto them
    // Builds the surface from the current members on each call, as resize() replaces the buffer
    // and its size.
    DeviceContext m_dc{[this] { return surface(); }};
    std::function<void(const POINT&)> m_contextMenu;
    std::function<void(DeviceContext&)> m_repaint;
    Region m_asked;           // what drawing asked to show since the last paint
    bool m_redrawing = false; // the repaint handler is drawing
};

bool registerClass() {
    // Runs once per process, and a failure is remembered too: later panes then come back empty
    // without another attempt.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PreviewWindow::windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

} // namespace

PreviewPaneRef CreatePreviewWindow(::HWND parent, const ::RECT& pixels) {
    if (parent == nullptr || !registerClass())
        return {};
    ::HWND window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, pixels.left,
                                    pixels.top, pixels.right - pixels.left,
                                    pixels.bottom - pixels.top, parent, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return {};
    auto* pane = new PreviewWindow(window);
    // From here on the window procedure reaches the pane, and WM_NCDESTROY deletes it; nothing
    // else here frees it.
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(pane));
    return pane->Ref();
}

::HWND PaneWindow(const PreviewPane& pane) {
    const auto* window = dynamic_cast<const PreviewWindow*>(&pane);
    return window != nullptr ? window->Window() : nullptr;
}

} // namespace platform::win32

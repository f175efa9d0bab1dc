/*
 * Answers size questions for a given DPI by calling user32's per-DPI functions where the running
 * system exports them, and otherwise falls back on the older calls. A caller gets the DPI from
 * WindowDpi and passes it to the font, metric and frame functions. Font heights and metrics taken
 * from the older calls are scaled by the ratio of that DPI to the system's. Function-local statics
 * hold the looked-up pointers, so a lookup runs once.
 */
#include "win32/DisplayScale.h"

namespace platform::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(::HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Nothing checks Fn against the export, so its signature and calling convention must match
// exactly. Null means the running system lacks the function.
template <typename Fn> Fn user32(const char* name) {
    static HMODULE module = GetModuleHandleW(L"user32.dll");
    return module != nullptr
               ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

UINT systemDpi() {
    static const GetDpiForSystemFn forSystem = user32<GetDpiForSystemFn>("GetDpiForSystem");
    if (forSystem != nullptr)
        return forSystem();
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : 96;
}

} // namespace

UINT WindowDpi(::HWND window) {
    static const GetDpiForWindowFn forWindow = user32<GetDpiForWindowFn>("GetDpiForWindow");
    if (window != nullptr && forWindow != nullptr) {
        const UINT dpi = forWindow(window);
        // GetDpiForWindow gives 0 for an invalid handle, and a 0 passed on would collapse scaled
        // sizes.
        if (dpi != 0)
            return dpi;
    }
    return systemDpi();
}

HFONT CreateMessageFont(UINT dpi) {
    static const SystemParametersInfoForDpiFn forDpi =
        user32<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    // The call fails unless cbSize is set first.
    metrics.cbSize = sizeof metrics;
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    // The system's font is for the system's DPI.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    LOGFONTW& font = metrics.lfMessageFont;
    // lfHeight is normally negative (character height), and MulDiv keeps the sign: -12 at 96
    // becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, int(dpi), int(systemDpi()));
    return CreateFontIndirectW(&font);
}

int SystemMetric(int index, UINT dpi) {
    static const GetSystemMetricsForDpiFn forDpi =
        user32<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (forDpi != nullptr)
        return forDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), int(dpi), int(systemDpi()));
}

void AdjustFrame(::RECT& rect, ::DWORD style, ::DWORD exStyle, ::UINT dpi) {
    static const AdjustWindowRectExForDpiFn forDpi =
        user32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    // FALSE means no menu bar is allowed for.
    if (forDpi == nullptr || !forDpi(&rect, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

DialogBaseUnits BaseUnitsOf(HFONT font) {
    DialogBaseUnits units{6, 13}; // those of the dialogs' font at 96 dpi
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return units;
    HGDIOBJ old =
        SelectObject(dc, font != nullptr ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    TEXTMETRICW metrics{};
    if (GetTextExtentPoint32W(dc, kLetters, 52, &size) && GetTextMetricsW(dc, &metrics)) {
        // The 52 letters' width over 26 is twice the average, so adding 1 before halving rounds to
        // nearest: 338 gives 13, then 7.
        units.x = int((size.cx / 26 + 1) / 2);
        units.y = int(metrics.tmHeight);
    }
    // The font must leave the DC before its owner can delete it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return units;
}

} // namespace platform::win32

/*
 * Serialises a DialogTemplate into 16-bit words: the header, the font block when the style asks
 * for it, then one item per control. Writer appends in call order, so the sequence of calls is
 * itself the binary layout. Its word count doubles as the position from which alignment is worked
 * out.
 */
#include "DialogTemplateEx.h"

#include "platform/CodePage.h"
#include "platform/ui/WindowDefs.h"

namespace platform::win32 {

namespace {

class Writer {
public:
    void word(std::uint16_t w) { m_words.push_back(w); }
    // Low word first, as little-endian memory holds a DWORD: 0x00010002 goes out as 0x0002,
    // 0x0001.
    void dword(std::uint32_t d) {
        word(std::uint16_t(d & 0xFFFF));
        word(std::uint16_t(d >> 16));
    }
    // Negative values keep their two's complement bits: -1 becomes 0xFFFF.
    void coordinate(int v) { word(std::uint16_t(std::int16_t(v))); }
    // A zero-ended UTF-16 string.
    void text(const std::string& utf8) {
        for (char16_t c : SystemToUtf16(utf8))
            word(std::uint16_t(c));
        // Written for an empty string too, so the field after it keeps its place.
        word(0);
    }
    // An ordinal: 0xFFFF and its number.
    void ordinal(std::uint16_t n) {
        word(0xFFFF);
        word(n);
    }
    // Counted from the start of the buffer: 11 words get one zero word, 12 get none.
    void alignToDword() {
        if (m_words.size() % 2 != 0)
            word(0);
    }
    std::vector<std::uint16_t> take() { return std::move(m_words); }

private:
    std::vector<std::uint16_t> m_words;
};

// The predefined window classes' ordinals.
std::uint16_t classOrdinal(ControlKind kind) {
    switch (kind) {
    case ControlKind::Button:
        return 0x0080;
    case ControlKind::Edit:
        return 0x0081;
    case ControlKind::Static:
        return 0x0082;
    case ControlKind::ListBox:
        return 0x0083;
    }
    return 0x0082;
}

} // namespace

std::vector<std::uint16_t> BuildDialogTemplateEx(const DialogTemplate& dialog) {
    Writer out;
    out.word(1);      // dlgVer
    out.word(0xFFFF); // signature: the extended form
    out.dword(0);     // helpID
    out.dword(dialog.exStyle);
    out.dword(dialog.style);
    out.word(std::uint16_t(dialog.controls.size()));
    out.coordinate(dialog.x);
    out.coordinate(dialog.y);
    out.coordinate(dialog.cx);
    out.coordinate(dialog.cy);
    out.word(0); // no menu
    out.word(0); // the dialog class
    out.text(dialog.caption);
    // These fields are expected exactly when DS_SETFONT is set; written without it, they would be
    // read as the first item.
    if (dialog.style & DS_SETFONT) {
        out.word(std::uint16_t(dialog.pointSize > 0 ? dialog.pointSize : 8));
        out.word(400);    // FW_NORMAL
        out.word(0x0100); // italic 0, charset DEFAULT_CHARSET (1)
        out.text(dialog.fontName);
    }
    for (const ControlTemplate& c : dialog.controls) {
        out.alignToDword();
        out.dword(0); // helpID
        out.dword(0); // exStyle
        out.dword(c.style);
        out.coordinate(c.x);
        out.coordinate(c.y);
        out.coordinate(c.cx);
        out.coordinate(c.cy);
        out.dword(std::uint32_t(c.id)); // -1 stays 0xFFFFFFFF, as IDC_STATIC is
        out.ordinal(classOrdinal(c.kind));
        const bool icon = c.kind == ControlKind::Static && (c.style & SS_TYPEMASK) == SS_ICON;
        out.text(icon ? std::string() : c.text);
        out.word(0); // no creation data
    }
    return out.take();
}

} // namespace platform::win32

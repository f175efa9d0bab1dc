#include "platform/CodePage.h"

#include <array>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Characters of the bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1.
// The five undefined bytes keep their own number.
constexpr std::array<char16_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t fromWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighBlock[byte - 0x80] : char16_t(byte);
}

// The Windows-1252 byte of `c`, or -1 when it has none.
int toWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (std::size_t i = 0; i < kHighBlock.size(); ++i)
        if (kHighBlock[i] == c)
            return int(0x80 + i);
    return -1;
}

// Reads one character of the UTF-8 text `text` at `at` and moves `at` past
// it. A malformed sequence reads as U+FFFD and is passed over as its longest
// start that could still have been valid (at least one byte), as the Unicode
// standard recommends; overlong forms, surrogates and values beyond U+10FFFF
// are malformed.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < more; ++i) {
        if (at >= text.size())
            return kReplacement;
        const unsigned char next = byte(at);
        if (next < (i == 0 ? low : 0x80) || next > (i == 0 ? high : 0xBF))
            return kReplacement;
        c = (c << 6) | (next & 0x3F);
        ++at;
    }
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string Utf8ToWindows1252(std::string_view text, bool* lossy) {
    // Decoded here, without a UTF-16 copy: a large text that leaves no room
    // for one fails with std::bad_alloc, which the callers report.
    std::string bytes;
    bytes.reserve(text.size());
    bool lost = false;
    for (std::size_t at = 0; at < text.size();) {
        const int byte = toWindows1252(nextCharacter(text, at));
        lost = lost || byte < 0;
        bytes.push_back(byte < 0 ? '?' : char(byte));
    }
    if (lossy != nullptr)
        *lossy = lost;
    return bytes;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        appendUtf8(text, fromWindows1252(static_cast<unsigned char>(byte)));
    return text;
}

std::u16string SystemToUtf16(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextCharacter(text, at);
        if (c >= 0x10000) {
            wide.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(char16_t(c));
        }
    }
    return wide;
}

std::string Utf16ToSystem(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement; // half a pair
        }
        appendUtf8(out, c);
    }
    return out;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();)
        units += nextCharacter(text, at) >= 0x10000 ? 2 : 1;
    return units;
}

} // namespace platform

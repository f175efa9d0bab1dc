#include "platform/CodePage.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <array>

namespace platform {

namespace {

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
int toWindows1252(uint c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (std::size_t i = 0; i < kHighBlock.size(); ++i)
        if (kHighBlock[i] == c)
            return int(0x80 + i);
    return -1;
}

} // namespace

std::string Utf8ToWindows1252(std::string_view text, bool* lossy) {
    const QString unicode = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::string bytes;
    bytes.reserve(text.size());
    bool lost = false;
    for (const uint c : unicode.toUcs4()) {
        const int byte = toWindows1252(c);
        lost = lost || byte < 0;
        bytes.push_back(byte < 0 ? '?' : char(byte));
    }
    if (lossy != nullptr)
        *lossy = lost;
    return bytes;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    QString unicode;
    unicode.reserve(qsizetype(bytes.size()));
    for (char byte : bytes)
        unicode.append(QChar(fromWindows1252(static_cast<unsigned char>(byte))));
    return unicode.toStdString();
}

std::u16string SystemToUtf16(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

std::string Utf16ToSystem(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

} // namespace platform

namespace platform {

bool SameElementName(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
            return upper(x) == upper(y);
        }))
        return true;
    return QString::fromUtf8(a.data(), qsizetype(a.size())).toUpper() ==
           QString::fromUtf8(b.data(), qsizetype(b.size())).toUpper();
}

std::size_t Utf16Length(std::string_view text) {
    return std::size_t(QString::fromUtf8(text.data(), qsizetype(text.size())).size());
}

} // namespace platform

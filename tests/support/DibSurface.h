#pragma once
// Qt surfaces for the picture tests that draw into a QImage: one filled with
// a colour of its own, and a pixel read back as 0xRRGGBB.

#include <QImage>
#include <cstdint>

namespace dibtest {

// A surface in one colour, so that untouched pixels can be told apart.
inline QImage Surface(int w, int h, QRgb fill = qRgb(0x12, 0x34, 0x56)) {
    QImage s(w, h, QImage::Format_RGB32);
    s.fill(fill);
    return s;
}

inline std::uint32_t Rgb(const QImage& s, int x, int y) {
    return s.pixel(x, y) & 0xFFFFFF;
}

} // namespace dibtest

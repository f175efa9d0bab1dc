/*
 * Draws a rectangle of a DIB on a device context. The handle is locked, its header is checked
 * against the block's size, and the resulting view goes to a copying or a stretching routine. The
 * block stays locked until that routine returns, because the view points into it.
 */
#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "dib/DibToDevice.h"

#include <cstdint>

namespace dib {

namespace {

// The readable parts of a locked DIB of `size` bytes, or an empty view when
// its header or colour table would run past the end of the block.
DibBits bitsOf(const BYTE* header, std::size_t size) {
    DibBits view;
    DibHeader h;
    // A core header needs 16 readable bytes here, not 12: DibGetHeight later parses it without a
    // bound and so reads bytes 14 and 15.
    if (!ParseDibHeader(header, size, h) || (!h.info && size < 16))
        return view;
    const std::uint64_t offset = h.bitsOffset;
    if (offset > size)
        return view;
    view.info = header;
    view.infoBytes = offset;
    view.bits = header + offset;
    view.bitsBytes = size - offset;
    return view;
}

} // namespace

int DibDraw(platform::DeviceContext& dc, const RECT& dest, HGLOBAL hDib, const RECT& src) {
    if (hDib == nullptr)
        return 0;
    const auto* header = static_cast<const BYTE*>(platform::GlobalLock(hDib));
    if (header == nullptr)
        return 0;
    const DibBits view = bitsOf(header, platform::GlobalSize(hDib));

    int rows = 0;
    if (view.info != nullptr) {
        const long long destWidth = (long long)dest.right - dest.left;
        const long long destHeight = (long long)dest.bottom - dest.top;
        const long long srcWidth = (long long)src.right - src.left;
        const long long srcHeight = (long long)src.bottom - src.top;
        // Rows are stored bottom-up, so the source's lower edge is counted from the picture's
        // bottom: with height 100 and src.bottom 30 it is 70.
        const long long lowerEdge = (long long)DibGetHeight(header) - src.bottom;
        // The differences are taken in 64 bits and must fit an int before the casts below;
        // otherwise nothing is drawn.
        const auto fits = [](long long v) { return v >= INT32_MIN && v <= INT32_MAX; };
        if (!fits(destWidth) || !fits(destHeight) || !fits(srcWidth) || !fits(srcHeight) ||
            !fits(lowerEdge)) {
            rows = 0;
        } else if (destWidth == srcWidth && destHeight == srcHeight) {
            rows = SetDIBitsToDevice(dc, dest.left, dest.top, int(destWidth), int(destHeight),
                                     src.left, int(lowerEdge), 0, DWORD(DibGetHeight(header)), view,
                                     DIB_RGB_COLORS);
        } else {
            rows = StretchDIBits(dc, dest.left, dest.top, int(destWidth), int(destHeight), src.left,
                                 int(lowerEdge), int(srcWidth), int(srcHeight), view,
                                 DIB_RGB_COLORS, SRCCOPY);
        }
    }
    platform::GlobalUnlock(hDib);
    return rows;
}

int DibDrawAt(platform::DeviceContext& dc, int x, int y, int w, int h, HGLOBAL hDib) {
    const RECT dest{x, y, LONG((long long)x + w), LONG((long long)y + h)};
    return DibDraw(dc, dest, hDib, RECT{0, 0, w, h});
}

} // namespace dib

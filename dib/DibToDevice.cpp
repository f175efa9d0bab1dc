/*
 * Draws bottom-up bitmaps of 1, 4, 8 or 24 bits per pixel onto a device context's surface, either
 * pixel for pixel or stretched. Both entry points first build a Picture, which parses the header
 * and converts the colour table once, and they return 0 before touching the surface unless ok()
 * holds. They then clip to the surface in 64-bit arithmetic, map destination rows to stored rows
 * counted from the bottom, and ask Picture for each row's bytes. A row that comes back null is
 * skipped; the others are converted straight into the surface while the changed bounds are
 * gathered for NotifyDrawn.
 */
#include "dib/DibToDevice.h"

#include "dib/DibHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace dib {

using platform::BYTE;
using platform::LONG;

namespace {

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // The top byte is always 0xFF, with red above green above blue: rgb(0x12, 0x34, 0x56) gives
    // 0xFF123456.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// What the drawing needs to know of a packed DIB, checked against the
// readable ranges that the caller gave.
class Picture {
public:
    explicit Picture(const DibBits& dib) : m_dib(dib) { m_ok = parse(); }

    // Must be checked first: after a failed parse the sizes may be unset or hold rejected values.
    bool ok() const { return m_ok; }
    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }

    // Stored row `row` of the buffer (0 = its first row), or null when the
    // buffer does not hold all of it.
    const BYTE* row(std::int64_t row) const {
        const auto offset = std::uint64_t(row) * m_stride;
        // The whole padded stride must fit, so a last row that lacks only its padding bytes also
        // gives null. A negative row makes the offset above meaningless, but it is rejected here
        // before a pointer is formed.
        if (row < 0 || offset + m_stride > m_dib.bitsBytes)
            return nullptr;
        return static_cast<const BYTE*>(m_dib.bits) + offset;
    }

    // Pixels [from, to) of a stored row, converted, to `out[0]` onwards.
    void copyRow(const BYTE* row, std::int64_t from, std::int64_t to, std::uint32_t* out) const {
        // The 1 and 24 bit loops repeat the decoding in pixel(), so a change to either must be
        // made in both. The caller keeps the range inside the picture, as nothing is checked here.
        switch (m_bitCount) {
        case 1:
            for (std::int64_t x = from; x < to; ++x)
                *out++ = m_palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 24:
            for (std::int64_t x = from; x < to; ++x)
                *out++ = rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        default:
            for (std::int64_t x = from; x < to; ++x)
                *out++ = pixel(row, x);
            break;
        }
    }

    std::uint32_t pixel(const BYTE* row, std::int64_t x) const {
        switch (m_bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
            return m_palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4:
            // Even columns sit in the high half of the byte: x = 5 reads byte 2 and takes its low
            // half.
            return m_palette[(row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0xF];
        case 8:
            return m_palette[row[x]];
        default:
            return rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
    }

private:
    bool parse() {
        const auto* info = static_cast<const BYTE*>(m_dib.info);
        DibHeader h;
        if (info == nullptr || m_dib.bits == nullptr || !ParseDibHeader(info, m_dib.infoBytes, h))
            return false;
        m_width = h.width;
        m_height = h.height;
        m_bitCount = int(h.bitCount);
        if (m_width <= 0 || m_height <= 0)
            return false;
        // pixel() treats any depth it does not list as 24 bits, so other depths must be stopped
        // here.
        if (m_bitCount != 1 && m_bitCount != 4 && m_bitCount != 8 && m_bitCount != 24)
            return false;
        m_stride = h.stride;
        if (m_bitCount != 24)
            loadPalette(info, std::min<std::size_t>(h.headerSize, m_dib.infoBytes),
                        int(h.entryBytes), h.colorCount);
        return true;
    }

    void loadPalette(const BYTE* info, std::size_t tableStart, int entrySize, std::uint32_t count) {
        // Pixel values may index past a short table, so all 256 entries get a colour before any
        // are read.
        m_palette.fill(rgb(0, 0, 0));
        const std::size_t entries = std::min<std::uint64_t>(count, m_palette.size());
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = tableStart + i * std::size_t(entrySize);
            // Entries are stored blue, green, red, and only these three bytes need to be readable.
            // Later entries lie further on, so the loop can end.
            if (at + 3 > m_dib.infoBytes)
                break;
            m_palette[i] = rgb(info[at + 2], info[at + 1], info[at]);
        }
    }

    // Copies the pointers, not the buffers, which must outlive the Picture.
    DibBits m_dib;
    bool m_ok = false;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    int m_bitCount = 0;
    std::uint64_t m_stride = 0;
    std::array<std::uint32_t, 256> m_palette; // filled by loadPalette; unused at 24 bits
};

// The half-open range [from, to) of a span of `length` starting at `start`
// that lies inside [0, limit), in 64 bits.
std::pair<std::int64_t, std::int64_t> clip(std::int64_t start, std::int64_t length,
                                           std::int64_t limit) {
    // With no overlap the result has from >= to: clip(12, 5, 10) gives 12 and 10, while clip(-2,
    // 5, 10) gives 0 and 3.
    return {std::max<std::int64_t>(start, 0), std::min<std::int64_t>(start + length, limit)};
}

} // namespace

int SetDIBitsToDevice(platform::DeviceContext& dc, int xDest, int yDest, int width, int height,
                      int xSrc, int ySrc, UINT startScan, UINT scanLines, const DibBits& dib,
                      UINT colorUse) {
    const Picture picture(dib);
    if (!picture.ok() || colorUse != DIB_RGB_COLORS || width <= 0 || height <= 0)
        return 0;
    const platform::PixelSurface surface = dc.Surface();
    if (surface.pixels == nullptr)
        return 0;
    // Source columns inside the picture whose destination lies on the surface.
    const std::int64_t left = std::int64_t(xDest);
    const std::int64_t top = std::int64_t(yDest);
    auto [c0, c1] = clip(xSrc, width, picture.width());
    // Column c lands at left + c - xSrc, which must lie on the surface. With xDest = -3, xSrc =
    // 10, width 20 and a surface 8 wide, columns 10 to 30 shrink to 13 to 21 and land at 0 to 8.
    c0 = std::max<std::int64_t>(c0, xSrc - left);
    c1 = std::min<std::int64_t>(c1, xSrc - left + surface.width);
    if (c0 >= c1)
        return 0;

    const std::int64_t surfaceHeight = surface.height;
    int rows = 0;
    std::int64_t firstLine = surfaceHeight;
    std::int64_t lastLine = -1;
    // Only the rows that land on the surface are visited, so the cost is
    // that of the visible pixels whatever the requested height.
    const std::int64_t firstRow = std::max<std::int64_t>(0, -top);
    // With top = -4, height 10 and a surface 5 high, i runs from 4 to 8 and y from 0 to 4.
    const std::int64_t endRow = std::min<std::int64_t>(height, surfaceHeight - top);
    for (std::int64_t i = firstRow; i < endRow; ++i) {
        const std::int64_t y = top + i;
        // The top destination row takes the highest stored row: with ySrc = 2 and height 5, i = 0
        // reads row 6 and i = 4 reads row 2.
        const std::int64_t stored = std::int64_t(ySrc) + height - 1 - i;
        if (y < 0 || y >= surfaceHeight || stored < 0 || stored >= picture.height() ||
            stored < std::int64_t(startScan) || stored >= std::int64_t(startScan) + scanLines)
            continue;
        // The buffer begins at row startScan, so the index is made relative to it.
        const BYTE* row = picture.row(stored - startScan);
        if (row == nullptr)
            continue;
        std::uint32_t* line = surface.Row(int(y));
        picture.copyRow(row, c0, c1, line + (left + c0 - xSrc));
        firstLine = std::min(firstLine, y);
        lastLine = y;
        ++rows;
    }
    if (rows > 0)
        dc.NotifyDrawn(platform::RECT{LONG(left + c0 - xSrc), LONG(firstLine),
                                      LONG(left + c1 - xSrc), LONG(lastLine + 1)});
    return rows;
}

int StretchDIBits(platform::DeviceContext& dc, int xDest, int yDest, int destWidth, int destHeight,
                  int xSrc, int ySrc, int srcWidth, int srcHeight, const DibBits& dib,
                  UINT colorUse, DWORD rop) {
    const Picture picture(dib);
    if (!picture.ok() || colorUse != DIB_RGB_COLORS || rop != SRCCOPY || destWidth <= 0 ||
        destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const platform::PixelSurface surface = dc.Surface();
    if (surface.pixels == nullptr)
        return 0;
    const std::int64_t left = std::int64_t(xDest);
    const std::int64_t top = std::int64_t(yDest);
    // Only the loop bounds are clipped; left and top stay as given, so clipping does not shift the
    // scaling.
    const auto [x0, x1] = clip(left, destWidth, surface.width);
    const auto [y0, y1] = clip(top, destHeight, surface.height);

    int rows = 0;
    platform::RECT changed; // empty until a row is drawn
    for (std::int64_t y = y0; y < y1; ++y) {
        // Nearest neighbour: the source point under the centre of each
        // destination pixel.
        const std::int64_t fromTop =
            ((2 * (y - top) + 1) * srcHeight) / (2 * std::int64_t(destHeight));
        // Shrinking 4 rows to 2 gives fromTop 1 and 3, so with ySrc = 0 stored rows 2 and 0 are
        // drawn.
        const std::int64_t stored = std::int64_t(ySrc) + srcHeight - 1 - fromTop;
        if (stored < 0 || stored >= picture.height())
            continue;
        const BYTE* row = picture.row(stored);
        if (row == nullptr)
            continue;
        std::uint32_t* line = surface.Row(int(y));
        // The bounds start crossed, so first < last holds only once a pixel has been written.
        std::int64_t first = x1;
        std::int64_t last = x0;
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int64_t c =
                xSrc + ((2 * (x - left) + 1) * srcWidth) / (2 * std::int64_t(destWidth));
            if (c < 0 || c >= picture.width())
                continue;
            line[x] = picture.pixel(row, c);
            first = std::min(first, x);
            last = x + 1;
        }
        if (first < last) {
            // The first drawn row sets the rectangle outright, so the comparisons below see only
            // drawn pixels. Since y rises, top then stays fixed and bottom follows the latest row.
            if (rows == 0)
                changed = platform::RECT{LONG(first), LONG(y), LONG(last), LONG(y + 1)};
            changed.left = std::min(changed.left, LONG(first));
            changed.right = std::max(changed.right, LONG(last));
            changed.bottom = LONG(y + 1);
            ++rows;
        }
    }
    dc.NotifyDrawn(changed);
    return rows;
}

} // namespace dib

#pragma once
// A device context: a drawing surface of 32-bit pixels onto which packed
// device-independent bitmaps are copied or stretched.
//
// Coordinates given to the drawing calls are surface pixels; whatever falls
// outside the surface is clipped. Stretching is by nearest neighbour, as the
// COLORONCOLOR stretch mode does: rows and columns that a shrink drops are
// deleted, not merged. The pixels belong to the caller and must outlive the
// context (or be handed over again with SetSurface). A window's surface is
// drawn on the user-interface thread only.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Colour use: the colour table holds RGB entries (the only kind supported).
inline constexpr UINT DIB_RGB_COLORS = 0;
// Raster operation: copy the source (the only one supported).
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// A packed DIB as the drawing calls read it. `info` holds the bitmap header
// (a 40-byte info header when its first field is 40, the 12-byte core header
// otherwise) and the colour table, `infoBytes` of them readable; `bits` the
// pixel rows, bottom-up, each padded to 4 bytes, `bitsBytes` of them
// readable. Nothing is read outside these two ranges: colour entries beyond
// `infoBytes` read as black, rows beyond `bitsBytes` are not drawn.
struct DibBits {
    const void* info = nullptr;
    std::size_t infoBytes = 0;
    const void* bits = nullptr;
    std::size_t bitsBytes = 0;
};

// Pixels to draw on, owned elsewhere: `width` by `height` pixels of the form
// 0xFFRRGGBB (the layout of Qt's RGB32 images), row 0 at the top, each row
// `stride` pixels after the one before.
struct PixelSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint32_t* Row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }
};

class DeviceContext {
public:
    explicit DeviceContext(const PixelSurface& surface);
    // A context that asks `source` for its pixels at each drawing call: for
    // a surface that may be resized, or must be made unshared before it is
    // written (a toolkit's image).
    explicit DeviceContext(std::function<PixelSurface()> source);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    PixelSurface Surface() const { return m_source ? m_source() : m_surface; }

    // Copies a rectangle of the picture pixel for pixel. The source is the
    // `width` by `height` rectangle whose lower-left corner is column `xSrc`,
    // stored row `ySrc` (rows counted from the bottom, as stored); its
    // top-left pixel lands at (xDest, yDest). `dib.bits` holds
    // `scanLines` stored rows starting with row `startScan`; rows of the
    // rectangle outside them, and any part outside the picture, draw nothing
    // and leave the surface as it was. Pictures of 1, 4, 8 (through the
    // colour table) and 24 bits per pixel with a positive height are drawn.
    // Returns the number of rows that reached the surface; 0 when nothing was
    // drawn or the picture or the colour use is not supported.
    int SetDIBitsToDevice(int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                          UINT startScan, UINT scanLines, const DibBits& dib, UINT colorUse);

    // Stretches the source rectangle (lower-left corner column `xSrc`, stored
    // row `ySrc`, `srcWidth` by `srcHeight`) onto the destination rectangle
    // (top-left (xDest, yDest), `destWidth` by `destHeight`) by
    // nearest neighbour. Destination pixels whose source point lies outside
    // the picture are left as they were. Sizes must be positive (no
    // mirroring) and the operation SRCCOPY. Returns the number of rows that
    // reached the surface; 0 when nothing was drawn.
    int StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, const DibBits& dib, UINT colorUse, DWORD rop);

    // Called after each drawing call that changed the surface, with the
    // bounding rectangle of the change in surface pixels (right and bottom
    // exclusive).
    void SetDrawnCallback(std::function<void(const RECT&)> drawn);

private:
    void notifyDrawn(const RECT& rect);

    PixelSurface m_surface;
    std::function<PixelSurface()> m_source;
    std::function<void(const RECT&)> m_drawn;
};

// Pixels of its own with a device context over them: a surface for drawing
// away from any window (rendering to files).
class Canvas {
public:
    // A `width` by `height` surface (at least 1 by 1) filled with `rgb`
    // (0xRRGGBB).
    Canvas(int width, int height, std::uint32_t rgb);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    DeviceContext& Dc() { return m_dc; }
    PixelSurface Pixels() const { return m_dc.Surface(); }

private:
    std::vector<std::uint32_t> m_pixels; // declared before m_dc, which draws onto them
    DeviceContext m_dc;
};

} // namespace platform

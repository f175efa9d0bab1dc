#pragma once
// A device context: a drawing surface of 32-bit pixels, a window's or one of
// its own (Canvas), that tells whoever shows it which part a drawing
// changed. What is drawn onto it, packed DIBs copied or stretched, is
// dib/DibToDevice.h.
//
// The pixels belong to the caller and must outlive the context (or be
// handed over again by the source function). A window's surface is drawn on
// the user-interface thread only.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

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

    // Called after each drawing call that changed the surface, with the
    // bounding rectangle of the change in surface pixels (right and bottom
    // exclusive).
    void SetDrawnCallback(std::function<void(const RECT&)> drawn);

    // What a drawing call says when it has changed `rect` of the surface; an
    // empty rectangle calls nothing.
    void NotifyDrawn(const RECT& rect);

private:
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

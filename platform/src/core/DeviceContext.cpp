/*
 * Hands drawing code its pixels, either as a fixed surface or through a function, and passes on
 * which rectangles were drawn.
 */
#include "platform/DeviceContext.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform {

DeviceContext::DeviceContext(const PixelSurface& surface) : m_surface(surface) {}

DeviceContext::DeviceContext(std::function<PixelSurface()> source) : m_source(std::move(source)) {}

void DeviceContext::SetDrawnCallback(std::function<void(const RECT&)> drawn) {
    m_drawn = std::move(drawn);
}

void DeviceContext::NotifyDrawn(const RECT& rect) {
    // Empty or inverted rectangles are not reported.
    if (m_drawn && rect.right > rect.left && rect.bottom > rect.top)
        m_drawn(rect);
}

// The surface points into m_pixels, so that buffer must be built before m_dc and keep its place.
Canvas::Canvas(int width, int height, std::uint32_t colour)
    : m_pixels(std::size_t(std::max(width, 1)) * std::size_t(std::max(height, 1)),
               colour | 0xFF000000u),
      m_dc(PixelSurface{m_pixels.data(), std::max(width, 1), std::max(height, 1),
                        std::max(width, 1)}) {}

} // namespace platform

#pragma once
// A Qt image as the pixels a device context draws on: no pixels (nothing is
// drawn) unless the image is of format RGB32. Taking the pixels makes the
// image's data its own (unshared), so copies made before keep their
// pixels; a copy made afterwards shares what is drawn until it is changed.
// A context over an image that may change (a widget's) asks for its pixels
// at each draw: DeviceContext([&] { return PixelsOf(image); }).

#include "platform/DeviceContext.h"

#include <QImage>

namespace platform {

inline PixelSurface PixelsOf(QImage& image) {
    if (image.format() != QImage::Format_RGB32)
        return {};
    return PixelSurface{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                        image.height(), std::ptrdiff_t(image.bytesPerLine() / 4)};
}

} // namespace platform

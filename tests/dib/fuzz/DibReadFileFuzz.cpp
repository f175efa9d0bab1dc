// Fuzz entry for the BMP loader: every input is read as a BMP file; an
// accepted picture must keep all of its rows inside its block, draw without
// reading outside it, and leave no block behind when freed.
#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "platform/DeviceContext.h"
#include "platform/testing/TestHooks.h"
#include "platform/ui/ImageSurface.h"

#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Keeps the pixel bytes read, so that reading them is not optimised away.
volatile unsigned g_sink = 0;

void checkLayout(platform::HGLOBAL hDib) {
    const auto* header = static_cast<const platform::BYTE*>(platform::GlobalLock(hDib));
    if (header == nullptr)
        std::abort();
    const std::size_t size = platform::GlobalSize(hDib);
    const platform::BYTE* bits = dib::DibGetBits(header);
    dib::DibHeader h;
    if (!dib::ParseDibHeader(header, size, h) || !h.info || h.height <= 0)
        std::abort();
    const std::uint64_t rows = h.stride * std::uint64_t(h.height);
    if (bits < header || std::uint64_t(bits - header) + rows > size)
        std::abort();
    // The first and the last pixel byte: the sanitizer checks that both are
    // inside the block.
    if (rows != 0)
        g_sink = bits[0] + bits[rows - 1];
    platform::GlobalUnlock(hDib);
}

void drawAround(platform::HGLOBAL hDib) {
    QImage surface(24, 24, QImage::Format_RGB32);
    surface.fill(0);
    platform::DeviceContext dc(platform::PixelsOf(surface));
    dib::DibDrawAt(dc, 3, 3, 16, 16, hDib);
    dib::DibDraw(dc, {-5, -5, 19, 11}, hDib, {-8, 4, 40, 20});
    dib::DibDraw(dc, {0, 0, 24, 24}, hDib, {8, 8, 24, 24});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t before = platform::GlobalLiveBlockCount();
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr)
        return 0;
    platform::HGLOBAL hDib = dib::DibReadFile(file);
    std::fclose(file);
    if (hDib != nullptr) {
        checkLayout(hDib);
        drawAround(hDib);
        dib::DibFree(hDib);
    }
    if (platform::GlobalLiveBlockCount() != before)
        std::abort();
    return 0;
}

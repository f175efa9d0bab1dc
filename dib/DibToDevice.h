#pragma once
// The drawing of packed device-independent bitmaps onto a device context's
// pixels: a rectangle copied pixel for pixel or stretched, with the calls'
// names and arguments of the desktop API the program was written for.
//
// Coordinates on the context are surface pixels; whatever falls outside the
// surface is clipped. Stretching is by nearest neighbour, as the
// COLORONCOLOR stretch mode does: rows and columns that a shrink drops are
// deleted, not merged. Each call that changed the surface tells the context
// (DeviceContext::NotifyDrawn) the rectangle it changed.

#include "platform/DeviceContext.h"
#include "platform/Types.h"

#include <cstddef>

namespace dib {

using platform::DWORD;
using platform::UINT;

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
int SetDIBitsToDevice(platform::DeviceContext& dc, int xDest, int yDest, int width, int height,
                      int xSrc, int ySrc, UINT startScan, UINT scanLines, const DibBits& dib,
                      UINT colorUse);

// Stretches the source rectangle (lower-left corner column `xSrc`, stored
// row `ySrc`, `srcWidth` by `srcHeight`) onto the destination rectangle
// (top-left (xDest, yDest), `destWidth` by `destHeight`) by
// nearest neighbour. Destination pixels whose source point lies outside
// the picture are left as they were. Sizes must be positive (no
// mirroring) and the operation SRCCOPY. Returns the number of rows that
// reached the surface; 0 when nothing was drawn.
int StretchDIBits(platform::DeviceContext& dc, int xDest, int yDest, int destWidth, int destHeight,
                  int xSrc, int ySrc, int srcWidth, int srcHeight, const DibBits& dib,
                  UINT colorUse, DWORD rop);

} // namespace dib

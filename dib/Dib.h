#pragma once
// Packed device-independent bitmaps (DIBs). The reader library
// (tessaly_dib_reader: DibFree, DibGet..., DibReadFile) needs only the
// platform core; the drawing library (tessaly_dib: DibLoadFile, DibDraw,
// DibDrawAt) adds the UI. Every header field is read by
// platform::ParseDibHeader (platform/DibHeader.h).
//
// A DIB handle is a global memory block (or the handle of a loaded bitmap
// resource) holding, with no file header:
//   1. a bitmap header: a 40-byte info header (first field 40), or, for any
//      other first field, the 12-byte core header;
//   2. the colour table, DibGetColorTableSize bytes (4-byte entries blue,
//      green, red, reserved after an info header; 3-byte entries after a core
//      header; 12 bytes of colour masks when the bit count is 16);
//   3. the pixel rows, bottom-up, each padded to a multiple of 4 bytes.
// Rectangles are {left, top, right, bottom} with exclusive right and bottom;
// source rectangles are in the picture's own top-down coordinates (row 0 is
// the top row, which is stored last).
//
// User-interface thread only.

#include "platform/GlobalMemory.h"
#include "platform/Types.h"

#include <cstdio>

namespace platform {
class DeviceContext;
}

namespace dib {

using platform::BOOL;
using platform::BYTE;
using platform::DWORD;
using platform::HGLOBAL;
using platform::LONG;
using platform::RECT;

// Frees a block made by DibReadFile or DibLoadFile (unlocking it once first).
// A handle that is not a global memory block, such as a loaded bitmap
// resource, and null are left alone.
void DibFree(HGLOBAL hDib);

// The first pixel byte of the DIB whose header starts at `header`: the header
// address + header size + DibGetColorTableSize(header).
BYTE* DibGetBits(void* header);
const BYTE* DibGetBits(const void* header);

// Height in rows: the info header's signed 32-bit height, or the core
// header's unsigned 16-bit height.
LONG DibGetHeight(const void* header);

// Number of colour-table entries: the info header's colours used when it is
// nonzero; otherwise 2, 16 or 256 for 1, 4 or 8 bits per pixel and 0 for any
// other bit count.
DWORD DibGetColorCount(const void* header);

// Size of the colour table in bytes: 12 for 16 bits per pixel, otherwise the
// colour count times 4 (info header) or 3 (core header).
DWORD DibGetColorTableSize(const void* header);

// Reads a BMP file into a new block. `file` is open for reading, positioned
// at the start of the BMP data; it is left open (the position is wherever
// reading stopped). Returns an unlocked handle owned by the caller (free it
// with DibFree), or null, leaving no block behind.
//
// Accepted: a 14-byte file header of type "BM", then an info header of 40
// bytes, or of 52, 56, 108 or 124 bytes (the later, longer forms of the info
// header, whose first 40 bytes mean the same); uncompressed pixels of 1, 4, 8
// or 24 bits; width and height greater than 0 (rows stored bottom-up); at
// most 256 colours used; at most DIB_MAX_PIXEL_BYTES bytes of pixels.
// Refused: anything else, among it core headers (12), top-down pictures
// (negative height), 16 and 32 bits per pixel, compressed pixels.
//
// The block always holds a 40-byte info header (a longer header is cut to
// its first 40 bytes and its size field set to 40, so that DibGetBits finds
// the pixels), then n colour entries, then the pixels. n is colours used, or
// 2, 16, 256 for 1, 4, 8 bits and 0 for 24 bits when colours used is 0; the
// header's colours used is then set to n. Size of image is set to the bytes
// of the rows the header describes when it is 0 or smaller than that, so the
// block always holds every row. The colour table is read from straight after
// the header; the pixels from the file header's pixel offset, or straight
// after the colour table when that offset is 0. A file that ends early leaves
// zeros where its bytes are missing; a read error fails the load.
HGLOBAL DibReadFile(std::FILE* file);

// Largest pixel area DibReadFile accepts (16 MiB: a 24-bit picture of about
// 2,300 by 2,300 pixels, far beyond any frame strip).
inline constexpr DWORD DIB_MAX_PIXEL_BYTES = 16u * 1024u * 1024u;

// Opens the file at `path` (in the file system's own encoding) and reads it
// with DibReadFile. With `wait` set, the wait cursor shows while it loads.
// Returns a new unlocked handle owned by the caller, or null.
HGLOBAL DibLoadFile(const char* path, BOOL wait);

// Copies the `src` rectangle of the picture onto the `dest` rectangle of
// `dc`: pixel for pixel when both have the same size, stretched otherwise.
// The parts of `src` outside the picture draw nothing. Stretching drops or
// repeats whole rows and columns (the device context stretches only as the
// COLORONCOLOR mode does, so there is no mode to set). Locks and
// unlocks the handle itself; never reads outside its block. Returns the
// number of pixel rows drawn, 0 for a null handle or when nothing was drawn.
int DibDraw(platform::DeviceContext& dc, const RECT& dest, HGLOBAL hDib, const RECT& src);

// DibDraw with destination (x, y, x + w, y + h) and source (0, 0, w, h): the
// picture's top-left w by h pixels at (x, y), never scaled.
int DibDrawAt(platform::DeviceContext& dc, int x, int y, int w, int h, HGLOBAL hDib);

} // namespace dib

#pragma once
// Packed device-independent bitmaps (DIBs). The core library
// (tessaly_dib_core: DibFree, DibGet..., DibReadFile, DibReadPath, DibDraw,
// DibDrawAt) needs only the platform core; DibLoadFile (tessaly_dib) puts
// the wait cursor up, which needs the UI. Every header field is read by
// ParseDibHeader (dib/DibHeader.h).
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

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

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
// at the start of the BMP data (offsets in the file are counted from there);
// it is left open, read to its end (to the first 64 KiB when it does not
// begin with "BM"; to 32 MiB at most). Returns an unlocked handle owned by the
// caller (free it with DibFree), or null, leaving no block behind; then, with
// `reason` given, says why in a short phrase ("not a BMP file", "a run-length
// run past the end of its row", ...).
//
// Accepted: a 14-byte file header of type "BM", then a bitmap header of 12
// bytes (core), 16 or 64 bytes (OS/2), or 40, 52, 56, 108 or 124 bytes (the
// info header and its longer forms, whose first 40 bytes mean the same);
// 1, 4, 8, 16, 24 or 32 bits per pixel; uncompressed, RLE8 (8 bits), RLE4
// (4 bits) or bit fields (16 and 32 bits, masks after a 40-byte header or
// inside a longer one, alpha mask or not); rows bottom-up, or top-down
// (negative height) when not run-length compressed; at most 256 colours; at
// most DIB_MAX_PIXEL_BYTES bytes of pixels in the block.
// Refused, with a reason: other header sizes, bit counts and compressions
// (JPEG, PNG, OS/2 Huffman and RLE24), a width or height of 0, colour masks
// that are not one run of bits, and run-length data that would write outside
// the picture (a run past its row, a delta out of the picture, data past the
// last row) or that ends before its end-of-picture mark.
//
// The block is always the canonical bottom-up DIB: a 40-byte info header,
// then n 4-byte colour entries, then uncompressed rows of 1, 4, 8 or 24 bits.
// A file that is already so (uncompressed 1, 4, 8 or 24 bits, bottom-up,
// under an info or a 16/64-byte OS/2 header) keeps its first 40 header bytes
// with the size field set to 40; n is colours used, or 2, 16, 256 for 1, 4,
// 8 bits and 0 for 24 bits when colours used is 0, and is stored as colours
// used; size of image is set to the bytes of the rows when it is 0 or
// smaller. Every other accepted kind is converted: run-length rows expanded
// (pixels that the data skips are colour 0), top-down rows turned bottom-up,
// 16 and 32 bits made 24 bits (each channel widened to 8 bits by repeating
// its bits; alpha is ignored, not composed), a core header's 3-byte colour
// entries made 4-byte ones; its size of image is the rows. Of a palette
// that the pixel offset cuts short (colours used 0), only the entries before
// the pixels are read; the others are black. The colour table is read from straight after the
// header; the pixels from the file header's pixel offset, or straight after the colour table (or
// masks) when that offset is 0. A file that ends before its last pixel is refused ("the file
// ends inside its pixels"; only the last row's padding may be missing, and run-length data must
// reach its end mark); a read error fails the load.
HGLOBAL DibReadFile(std::FILE* file, std::string* reason = nullptr);

// DibReadFile of a BMP file held in memory (`size` bytes at `data`).
HGLOBAL DibReadBytes(const BYTE* data, std::size_t size, std::string* reason = nullptr);

// DibReadBytes into plain bytes, for code that only reads the picture's
// pixels and needs no handle: `dib` becomes the same packed DIB the block
// would hold. False, `dib` empty and `reason` (when given) set, when the
// file is refused.
bool DibReadPacked(const BYTE* data, std::size_t size, std::vector<BYTE>& dib,
                   std::string* reason = nullptr);

// Largest pixel area DibReadFile accepts (16 MiB: a 24-bit picture of about
// 2,300 by 2,300 pixels, far beyond any frame strip).
inline constexpr DWORD DIB_MAX_PIXEL_BYTES = 16u * 1024u * 1024u;

// Opens the file at `path` (in the file system's own encoding) and reads it
// with DibReadFile. Returns a new unlocked handle owned by the caller, or
// null; then, with `reason` given, says why (the file cannot be opened, or
// DibReadFile's reason).
HGLOBAL DibReadPath(const char* path, std::string* reason = nullptr);

// DibReadPath with, when `wait` is set, the wait cursor showing while it
// loads.
HGLOBAL DibLoadFile(const char* path, BOOL wait, std::string* reason = nullptr);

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

#pragma once
// The header of a packed device-independent bitmap (DIB), read in one place
// for the loader, the layout questions, the animator and the drawing.
//
// A packed DIB is a bitmap header, its colour table and its pixel rows. The
// header is an info header when its first field (its size) is 40, and is
// taken for the 12-byte core header for any other size. Fields, as byte
// offsets (all little-endian):
//   info header: size 0-3, width 4-7 (signed), height 8-11 (signed; positive
//   means bottom-up rows), bit count 14-15, compression 16-19, size of image
//   20-23, colours used 32-35;
//   core header: size 0-3, width 4-5, height 6-7, bit count 10-11 (all
//   unsigned 16-bit).
// The colour table holds 4-byte entries (blue, green, red, reserved) after an
// info header and 3-byte entries after a core header; when bytes 14-15 of
// the header read 16 it is 12 bytes of colour masks instead, whatever the
// header kind.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>

namespace dib {

using platform::DWORD;
using platform::LONG;

inline constexpr DWORD DIB_INFO_HEADER_SIZE = 40;
inline constexpr DWORD DIB_CORE_HEADER_SIZE = 12;

struct DibHeader {
    DWORD headerSize = 0; // the first field, as stored
    bool info = false;    // headerSize is 40
    LONG width = 0;
    LONG height = 0;
    unsigned bitCount = 0;
    DWORD compression = 0; // info header only; 0 for a core header
    DWORD sizeImage = 0;   // info header only
    DWORD colorsUsed = 0;  // info header only
    // Colour-table entries: colours used when nonzero (info header), else 2,
    // 16 or 256 for 1, 4 or 8 bits per pixel and 0 for any other bit count.
    DWORD colorCount = 0;
    // Colour-table bytes: 12 for the masks, else colorCount times 4 (info)
    // or 3 (core).
    DWORD colorTableBytes = 0;
    unsigned entryBytes = 0;      // 4 (info) or 3 (core)
    std::uint64_t bitsOffset = 0; // headerSize + colorTableBytes
    // Bytes per pixel row, each padded to 4 bytes; 0 when the width or the
    // bit count is not positive.
    std::uint64_t stride = 0;
};

// Reads the header at `header`, of which `readable` bytes may be read.
// Returns false, reading nothing beyond `readable`, when fewer than 4 bytes,
// an info header shorter than 40 or a core header shorter than 12 bytes are
// readable. Bytes 14-15 of a core header (the masks test) are taken as 0
// when they are not readable.
bool ParseDibHeader(const void* header, std::size_t readable, DibHeader& out);

// ParseDibHeader of a header whose caller knows it whole (a locked block
// that the loader or a resource made).
DibHeader DibHeaderOf(const void* header);

} // namespace dib

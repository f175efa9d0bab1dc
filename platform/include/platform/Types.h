#pragma once
// Basic types of the desktop API that the program is written against.
// Sizes are fixed: the program and its file formats rely on 32-bit values.

#include <cstdint>

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

namespace platform {

using BOOL = std::int32_t;   // 1 or 0 in this program's own routines
using DWORD = std::uint32_t; // 32-bit unsigned
using UINT = std::uint32_t;  // 32-bit unsigned
using LONG = std::int32_t;   // 32-bit signed
using BYTE = std::uint8_t;
using WORD = std::uint16_t;

// A rectangle with exclusive right and bottom edges (width = right - left).
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

} // namespace platform

/*
 * Answers layout questions about a DIB by parsing its header afresh on each call, and frees DIB
 * blocks.
 */
#include "dib/Dib.h"
#include "dib/DibHeader.h"

namespace dib {

void DibFree(HGLOBAL hDib) {
    // Checked first, so that handles which are not global memory blocks are neither unlocked nor
    // freed.
    if (platform::GlobalFlags(hDib) == platform::GMEM_INVALID_HANDLE)
        return;
    platform::GlobalUnlock(hDib);
    platform::GlobalFree(hDib);
}

LONG DibGetHeight(const void* header) {
    return DibHeaderOf(header).height;
}

DWORD DibGetColorCount(const void* header) {
    return DibHeaderOf(header).colorCount;
}

DWORD DibGetColorTableSize(const void* header) {
    return DibHeaderOf(header).colorTableBytes;
}

const BYTE* DibGetBits(const void* header) {
    return static_cast<const BYTE*>(header) + DibHeaderOf(header).bitsOffset;
}

BYTE* DibGetBits(void* header) {
    return const_cast<BYTE*>(DibGetBits(static_cast<const void*>(header)));
}

} // namespace dib

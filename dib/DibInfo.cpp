#include "dib/Dib.h"
#include "dib/DibBytes.h"

namespace dib {

using namespace detail;

namespace {

bool isInfoHeader(const void* header) {
    return ReadDword(header, 0) == INFO_HEADER_SIZE;
}

DWORD colorsForBitCount(unsigned bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

} // namespace

void DibFree(HGLOBAL hDib) {
    if (platform::GlobalFlags(hDib) == platform::GMEM_INVALID_HANDLE)
        return;
    platform::GlobalUnlock(hDib);
    platform::GlobalFree(hDib);
}

LONG DibGetHeight(const void* header) {
    if (isInfoHeader(header))
        return LONG(ReadDword(header, INFO_HEIGHT));
    return LONG(ReadWord(header, CORE_HEIGHT));
}

DWORD DibGetColorCount(const void* header) {
    if (isInfoHeader(header)) {
        const DWORD used = ReadDword(header, INFO_CLR_USED);
        if (used != 0)
            return used;
        return colorsForBitCount(ReadWord(header, INFO_BIT_COUNT));
    }
    return colorsForBitCount(ReadWord(header, CORE_BIT_COUNT));
}

DWORD DibGetColorTableSize(const void* header) {
    if (ReadWord(header, INFO_BIT_COUNT) == 16)
        return 12;
    return DibGetColorCount(header) * (isInfoHeader(header) ? 4 : 3);
}

const BYTE* DibGetBits(const void* header) {
    return static_cast<const BYTE*>(header) + ReadDword(header, 0) + DibGetColorTableSize(header);
}

BYTE* DibGetBits(void* header) {
    return const_cast<BYTE*>(DibGetBits(static_cast<const void*>(header)));
}

} // namespace dib

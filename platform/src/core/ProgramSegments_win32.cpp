// The main program's code sections from its PE headers.
#include "platform/ProgramCode.h"

#include <windows.h>

namespace platform {

std::vector<CodeSegment> ProgramCodeSegments() {
    std::vector<CodeSegment> segments;
    const auto* base = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
    if (base == nullptr)
        return segments;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return segments;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return segments;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const DWORD wanted = IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ;
        if ((section->Characteristics & wanted) != wanted)
            continue;
        // Only the bytes backed by the file: the rest of a section in memory
        // need not be code.
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(base) + section->VirtualAddress;
        const DWORD bytes = section->SizeOfRawData < section->Misc.VirtualSize
                                ? section->SizeOfRawData
                                : section->Misc.VirtualSize;
        segments.push_back({begin, begin + bytes});
    }
    return segments;
}

} // namespace platform

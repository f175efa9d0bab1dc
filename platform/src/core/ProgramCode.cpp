#include "platform/ProgramCode.h"

#include <elf.h>
#include <link.h>

namespace platform {
namespace {

int collectMainSegments(dl_phdr_info* info, std::size_t /*size*/, void* data) {
    auto& segments = *static_cast<std::vector<CodeSegment>*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0 ||
            (header.p_flags & PF_R) == 0)
            continue;
        // Only the bytes backed by the file: the rest of a segment in memory
        // need not be code.
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        const std::size_t bytes =
            header.p_filesz < header.p_memsz ? header.p_filesz : header.p_memsz;
        segments.push_back({begin, begin + bytes});
    }
    return 1; // the main program is always reported first: stop after it
}

} // namespace

std::vector<CodeSegment> ProgramCodeSegments() {
    std::vector<CodeSegment> segments;
    dl_iterate_phdr(collectMainSegments, &segments);
    return segments;
}

const BYTE* FindProgramCode(const void* preferred, std::size_t size) {
    const std::vector<CodeSegment> segments = ProgramCodeSegments();
    const auto at = reinterpret_cast<std::uintptr_t>(preferred);
    for (const CodeSegment& segment : segments) {
        if (preferred != nullptr && at >= segment.begin && at < segment.end &&
            segment.end - at >= size)
            return reinterpret_cast<const BYTE*>(at);
    }
    for (const CodeSegment& segment : segments) {
        if (segment.end - segment.begin >= size)
            return reinterpret_cast<const BYTE*>(segment.begin);
    }
    return nullptr;
}

const void* ProgramFunctionAddress() {
    return reinterpret_cast<const void*>(&ProgramCodeBlock);
}

const BYTE* ProgramCodeBlock() {
    static const BYTE* const block = FindProgramCode(ProgramFunctionAddress(), kProgramCodeBytes);
    return block;
}

} // namespace platform

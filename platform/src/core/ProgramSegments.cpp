// The main program's code segments from its ELF program headers.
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

} // namespace platform

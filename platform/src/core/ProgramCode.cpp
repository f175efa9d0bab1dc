/*
 * Finds a stretch of the program's own code segments that holds a requested number of bytes,
 * preferring one that starts at a given address, and keeps one such block for the whole process.
 */
#include "platform/ProgramCode.h"

namespace platform {

const BYTE* FindProgramCode(const void* preferred, std::size_t size) {
    const std::vector<CodeSegment> segments = ProgramCodeSegments();
    const auto at = reinterpret_cast<std::uintptr_t>(preferred);
    for (const CodeSegment& segment : segments) {
        // Subtracting after the range check cannot wrap, as at + size could for a huge size.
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

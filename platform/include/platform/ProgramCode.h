#pragma once
// Blocks of the running program's own machine code, for showing as a picture.
//
// Only the main program's loadable segments that are both readable and
// executable count as code; a block is returned only when all of its bytes
// lie inside one of them, so every byte can be read.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One readable, executable segment of the main program: [begin, end).
struct CodeSegment {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The readable executable segments of the main program, in load order.
std::vector<CodeSegment> ProgramCodeSegments();

// `size` bytes of code starting at `preferred` when they all lie inside one
// code segment; otherwise the first `size` bytes of the first code segment
// that holds that many; null when none does.
const BYTE* FindProgramCode(const void* preferred, std::size_t size);

// The address of a function of the program itself (this layer is linked
// into the program): where the Memory picture's code starts. No symbol needs
// to be exported for it.
const void* ProgramFunctionAddress();

// The program's code from ProgramFunctionAddress onwards, kProgramCodeBytes
// of it, or another block of that size when that function is too near the
// end of its segment (FindProgramCode). Found once and kept; null when the
// program has no code segment that large.
inline constexpr std::size_t kProgramCodeBytes = 8192;
const BYTE* ProgramCodeBlock();

} // namespace platform

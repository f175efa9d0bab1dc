// Finding blocks of the program's own code.
#include "platform/ProgramCode.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace platform;

namespace {

int g_data = 42; // lives in a data segment, not in code

// The size is compared with what is left of the segment, not added to the address, since that sum
// could wrap for a huge size. The check against s.end comes first and keeps the unsigned
// difference from wrapping.
bool InsideOneSegment(const BYTE* block, std::size_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    for (const CodeSegment& s : ProgramCodeSegments())
        if (at >= s.begin && at <= s.end && s.end - at >= size)
            return true;
    return false;
}

} // namespace

TEST(ProgramCode, BlocksLieWhollyInsideTheProgramsCode) {
    const std::vector<CodeSegment> segments = ProgramCodeSegments();
    ASSERT_FALSE(segments.empty());
    const CodeSegment& first = segments.front();
    const auto firstStart = reinterpret_cast<const BYTE*>(first.begin);
    // Only 100 bytes are left from here to the segment's end, so a block of 8192 cannot start here
    // and the start of the first segment is expected instead.
    const auto nearEnd = reinterpret_cast<const void*>(first.end - 100);
    struct Case {
        const char* name;
        const void* preferred;
        std::size_t size;
        const BYTE* expected;
    } cases[] = {
        {"a function of this program", reinterpret_cast<const void*>(&InsideOneSegment), 64,
         reinterpret_cast<const BYTE*>(&InsideOneSegment)},
        {"too near the end of its segment", nearEnd, 8192, firstStart},
        {"a data address", &g_data, 8192, firstStart},
        {"no address", nullptr, 8192, firstStart},
        {"larger than any segment", nullptr, std::size_t(1) << 40, nullptr},
    };
    for (const Case& c : cases) {
        const BYTE* block = FindProgramCode(c.preferred, c.size);
        EXPECT_EQ(block, c.expected) << c.name;
        EXPECT_TRUE(block == nullptr || InsideOneSegment(block, c.size)) << c.name;
    }
}

TEST(ProgramCode, TheMemoryPictureStartsAtAFunctionOfTheProgram) {
    const void* start = ProgramFunctionAddress();
    ASSERT_TRUE(InsideOneSegment(static_cast<const BYTE*>(start), 1))
        << "the function lies in the program's own code, with no symbol exported";
    const BYTE* block = ProgramCodeBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(InsideOneSegment(block, kProgramCodeBytes));
    // Where the linker put the function decides which start is right: with fewer than
    // kProgramCodeBytes left after it, the block is the start of the first segment.
    if (InsideOneSegment(static_cast<const BYTE*>(start), kProgramCodeBytes)) {
        EXPECT_EQ(block, start);
    } else {
        EXPECT_EQ(block, reinterpret_cast<const BYTE*>(ProgramCodeSegments().front().begin));
    }
    EXPECT_EQ(ProgramCodeBlock(), block) << "found once and kept";
    // Every byte can be read.
    unsigned sum = 0;
    // An unreadable page would stop the test here with a fault. The sum may wrap, which is defined
    // for unsigned.
    for (std::size_t i = 0; i < kProgramCodeBytes; ++i)
        sum += block[i];
    EXPECT_NE(sum, 0u) << "machine code is not all zeros";
}

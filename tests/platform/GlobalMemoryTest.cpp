// Movable global memory blocks and the resource handles they recognise.
#include "platform/GlobalMemory.h"
#include "platform/testing/TestHooks.h"

#include "platform/Resources.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

namespace {

bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

} // namespace

TEST(GlobalMemory, BlocksStartZeroed) {
    // Dirty the heap first, so that reused memory would show.
    HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 4096);
    std::memset(GlobalLock(dirty), 0xAB, 4096);
    GlobalUnlock(dirty);
    GlobalFree(dirty);
    // Asking for the size just freed makes it likely that the heap hands back the bytes filled
    // with 0xAB.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4096);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 4096u);
    EXPECT_TRUE(AllZero(GlobalLock(h), 4096));
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemory, LocksAreCountedAndUndoneOneByOne) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_EQ(GlobalFlags(h), 0u);
    void* first = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), first);
    // The mask leaves the lock count alone. Two locks give 2; the unlocks then return TRUE with 1
    // left, FALSE at 0, and FALSE again without the count going below 0.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalUnlock(h), TRUE) << "one lock left";
    EXPECT_EQ(GlobalUnlock(h), FALSE) << "last lock gone";
    EXPECT_EQ(GlobalUnlock(h), FALSE) << "not locked";
    EXPECT_EQ(GlobalFlags(h), 0u);
    GlobalFree(h);
}

TEST(GlobalMemory, FreedAndForeignHandlesAreRefusedWithoutTouchingThem) {
    // A baseline, so the checks hold even if other blocks in this process are still live.
    const std::size_t live = GlobalLiveBlockCount();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    GlobalLock(h);
    EXPECT_EQ(GlobalLiveBlockCount(), live + 1);
    EXPECT_EQ(GlobalFree(h), nullptr) << "a locked block is freed too";
    EXPECT_EQ(GlobalLiveBlockCount(), live);

    // Zeroed, so that a stray write through the foreign handle shows in the check after the loop;
    // aligned for a pointer, so that alignment alone does not give it away.
    alignas(GlobalObject*) BYTE foreignBytes[64] = {};
    HGLOBAL foreign = reinterpret_cast<HGLOBAL>(foreignBytes);
    for (HGLOBAL bad : {h, foreign, static_cast<HGLOBAL>(nullptr)}) {
        EXPECT_EQ(GlobalFlags(bad), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalUnlock(bad), FALSE);
        EXPECT_EQ(GlobalSize(bad), 0u);
        // A refused free returns the handle, a successful one null. For the null handle both look
        // alike, so the block count below has to tell.
        EXPECT_EQ(GlobalFree(bad), bad);
    }
    EXPECT_TRUE(AllZero(foreignBytes, sizeof foreignBytes));
    EXPECT_EQ(GlobalLiveBlockCount(), live);
}

TEST(GlobalMemory, EmptyBlocksAreValidButHaveNoBytesToLock) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalFlags(h), 0u);
    EXPECT_EQ(GlobalSize(h), 0u);
    // Null alone does not mean a bad handle: the flags of 0 tell an empty block from an invalid
    // one, whose size is 0 as well.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ResourceHandlesAreRecognisedAndLeftAlone) {
    // A resource compiled into this test program.
    HRSRC res = FindResource("TESTDATA", 7);
    ASSERT_NE(res, nullptr);
    HGLOBAL h = LoadResource(res);
    ASSERT_NE(h, nullptr);
    // Counted after the first LoadResource, so the comparison at the end covers only the calls
    // that follow.
    const std::size_t live = GlobalLiveBlockCount();
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    const void* bytes = GlobalLock(h);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes, LockResource(h));
    EXPECT_EQ(GlobalSize(h), SizeofResource(res));
    EXPECT_EQ(std::memcmp(bytes, "resource bytes\n", 15), 0);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    // Getting the handle back means the free was refused; the lock below must still give the same
    // bytes.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(h), bytes) << "still there after the attempts";
    EXPECT_EQ(LoadResource(FindResource("TESTDATA", 7)), h) << "the same handle every time";
    EXPECT_EQ(GlobalLiveBlockCount(), live);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

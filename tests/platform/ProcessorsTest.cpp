/*
 * Checks that the usable processor count follows the calling thread's affinity mask, first as the
 * test finds it, then on threads narrowed to one and two processors.
 */
#include "platform/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

namespace {

// The count on a thread kept to the first `cores` processors it may use.
unsigned countOnCores(int cores) {
    unsigned seen = 0;
    // Pid 0 means the calling thread, so the narrowed mask ends with this thread and the test's
    // own mask stays as it was.
    std::thread([&] {
        cpu_set_t allowed;
        ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < cores; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                CPU_SET(cpu, &chosen);
        ASSERT_EQ(sched_setaffinity(0, sizeof chosen, &chosen), 0);
        seen = platform::UsableProcessorCount();
    }).join();
    return seen;
}

TEST(ProcessorsTest, TheCountIsThatOfTheAffinityMask) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(platform::UsableProcessorCount(), unsigned(CPU_COUNT(&allowed)));
    EXPECT_EQ(countOnCores(1), 1u) << "as under taskset -c 0";
    if (CPU_COUNT(&allowed) >= 2) {
        EXPECT_EQ(countOnCores(2), 2u);
    }
}

} // namespace

/*
 * Counts the processors the calling thread may be scheduled on, falling back to the reported
 * hardware concurrency and then to 1, so the result is never 0.
 */
#include "platform/Processors.h"

#include <sched.h>
#include <thread>

namespace platform {

unsigned UsableProcessorCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return unsigned(count);
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1;
}

} // namespace platform

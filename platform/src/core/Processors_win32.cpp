#include "platform/Processors.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace platform {

unsigned UsableProcessorCount() {
    // The processors this process may run on. A machine of more than one
    // processor group answers for the process's group only.
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        const int count = std::popcount(static_cast<unsigned long long>(process));
        if (count > 0)
            return unsigned(count);
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1;
}

} // namespace platform

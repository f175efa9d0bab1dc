#pragma once
// How many threads this process has now.

#include <cstddef>
#include <dirent.h>

namespace stylefile_test {

inline std::size_t ThreadCount() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

} // namespace stylefile_test

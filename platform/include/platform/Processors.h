#pragma once
// The processors this process may run on.

namespace platform {

// How many processors the system lets this process use: those of its CPU
// affinity mask (taskset, a container's cpuset), else every online one; at
// least 1.
unsigned UsableProcessorCount();

} // namespace platform

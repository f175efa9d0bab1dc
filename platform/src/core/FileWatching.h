#pragma once
// Helpers of the file watchers (FileWatcher.cpp, FileWatcher_win32.cpp):
// what the two systems' watchers do alike is in FileWatcher_common.cpp (the
// changed flags, the time left, the polling watcher, the stop request); the
// calls on the system that the polling watcher and the stop request make
// are each system's.

#include "platform/FileWatcher.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::detail {

using Clock = std::chrono::steady_clock;

// The milliseconds left of `timeoutMs` since `start` (negative: no end).
int RemainingMs(int timeoutMs, Clock::time_point start);

// The changed flags of `files`, as the list Wait gives, clearing them.
std::vector<std::string> TakeChanged(const std::vector<std::string>& files,
                                     std::vector<bool>& changed);

// Keeps the changed flags of the files that stay in a new set.
std::vector<bool> CarryChanges(const std::vector<std::string>& oldFiles,
                               const std::vector<bool>& oldChanged,
                               const std::vector<std::string>& newFiles);

// What polling compares of a file: equal while the file is unchanged.
struct FileStatus {
    bool exists = false;
    std::uint64_t device = 0;   // Windows: the attributes
    std::uint64_t identity = 0; // the inode; Windows: the creation time (a file replaced)
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds; Windows: the last write, in 100 ns
    std::int64_t changed = 0;  // the status change, nanoseconds; Windows: 0

    bool operator==(const FileStatus&) const = default;
};

// The status of the file at `path` now (the system's call).
FileStatus StatusOf(const std::string& path);

// Waits `ms` milliseconds, or less when a stop is requested meanwhile (the
// system's call).
void WaitUnlessStopped(int ms);

// Wakes whatever waits for the stop request; safe inside a signal handler
// (the system's call).
void WakeStopWaiters();

// The watcher that polls every `pollMs` milliseconds (at least 1).
std::unique_ptr<FileWatcher> MakePollingWatcher(unsigned pollMs);

} // namespace platform::detail

/*
 * Holds the polling watcher, the changed-flag and timeout helpers, and the stop flag. Wait
 * compares each file's status with the one last seen, marks differences in m_changed, and sleeps
 * between passes until a flag is set, a stop is requested or the time is up. Files, statuses and
 * flags are parallel vectors, so they must change together.
 */
#include "platform/FileWatcher.h"

#include "FileWatching.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace detail {

int RemainingMs(int timeoutMs, Clock::time_point start) {
    if (timeoutMs < 0)
        return -1;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Clamped because a negative result would mean no end: 500 ms with 620 spent gives 0, not
    // -120.
    return int(std::max<long long>(0, timeoutMs - spent));
}

std::vector<std::string> TakeChanged(const std::vector<std::string>& files,
                                     std::vector<bool>& changed) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (changed[i])
            result.push_back(files[i]);
        changed[i] = false;
    }
    return result;
}

std::vector<bool> CarryChanges(const std::vector<std::string>& oldFiles,
                               const std::vector<bool>& oldChanged,
                               const std::vector<std::string>& newFiles) {
    std::vector<bool> changed(newFiles.size(), false);
    for (std::size_t i = 0; i < newFiles.size(); ++i) {
        // Matches by exact path text; a path listed twice takes the flag of its first old entry.
        const auto at = std::find(oldFiles.begin(), oldFiles.end(), newFiles[i]);
        if (at != oldFiles.end())
            changed[i] = oldChanged[std::size_t(at - oldFiles.begin())];
    }
    return changed;
}

namespace {

class PollingWatcher final : public FileWatcher {
public:
    // At least 1, since a pause of 0 would make Wait spin.
    explicit PollingWatcher(unsigned pollMs) : m_pollMs(int(std::max(1u, pollMs))) {}

    bool SetFiles(const std::vector<std::string>& paths, std::string&) override {
        // Must run while m_files still holds the old list that the flags belong to.
        m_changed = CarryChanges(m_files, m_changed, paths);
        std::vector<FileStatus> statuses;
        for (const std::string& path : paths) {
            // A file that stays keeps its old status, so a change since the last pass is still
            // noticed; a new one starts from its status now.
            const auto at = std::find(m_files.begin(), m_files.end(), path);
            statuses.push_back(at != m_files.end() ? m_statuses[std::size_t(at - m_files.begin())]
                                                   : StatusOf(path));
        }
        m_files = paths;
        m_statuses = std::move(statuses);
        return true;
    }

    std::vector<std::string> Wait(int timeoutMs) override {
        const Clock::time_point start = Clock::now();
        for (;;) {
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                const FileStatus now = StatusOf(m_files[i]);
                if (!(now == m_statuses[i])) {
                    // Stored at once, so that one change is reported only once.
                    m_statuses[i] = now;
                    m_changed[i] = true;
                }
            }
            if (std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end() ||
                StopRequested())
                return TakeChanged(m_files, m_changed);
            const int ms = RemainingMs(timeoutMs, start);
            if (ms == 0)
                return {};
            // With a poll of 1000 ms and a timeout of 2500, the pauses are 1000, 1000 and about
            // 500, then one last pass.
            WaitUnlessStopped(ms < 0 ? m_pollMs : std::min(ms, m_pollMs));
        }
    }

    bool Polls() const override { return true; }

private:
    int m_pollMs;
    std::vector<std::string> m_files;
    std::vector<FileStatus> m_statuses;
    std::vector<bool> m_changed;
};

} // namespace

std::unique_ptr<FileWatcher> MakePollingWatcher(unsigned pollMs) {
    return std::make_unique<PollingWatcher>(pollMs);
}

} // namespace detail

namespace {

std::atomic<bool> g_stopRequested{false};

} // namespace

bool StopRequested() {
    return g_stopRequested.load();
}

void RequestStop() {
    // The flag is set before the wake, so a woken waiter finds it; nothing clears it again.
    g_stopRequested.store(true);
    detail::WakeStopWaiters();
}

} // namespace platform

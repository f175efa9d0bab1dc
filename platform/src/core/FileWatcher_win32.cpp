#include "platform/FileWatcher.h"

#include "FileNames.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform {

namespace {

// ---- the stop request

std::atomic<bool> g_stopRequested{false};

// The event that wakes a waiting watcher (manual reset: set once, stays).
HANDLE stopEvent() {
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI onConsoleControl(DWORD kind) {
    if (kind == CTRL_C_EVENT || kind == CTRL_BREAK_EVENT || kind == CTRL_CLOSE_EVENT) {
        RequestStop();
        return TRUE;
    }
    return FALSE;
}

using Clock = std::chrono::steady_clock;

int remainingMs(int timeoutMs, Clock::time_point start) {
    if (timeoutMs < 0)
        return -1;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return int(std::max<long long>(0, timeoutMs - spent));
}

// ---- polling

// What polling compares of a file.
struct FileStatus {
    bool exists = false;
    DWORD attributes = 0;
    ULONGLONG size = 0;
    ULONGLONG created = 0;
    ULONGLONG written = 0;

    bool operator==(const FileStatus&) const = default;
};

ULONGLONG ticksOf(const FILETIME& time) {
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FileStatus statusOf(const std::string& path) {
    FileStatus status;
    std::wstring wide;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!detail::WidePath(path, wide) ||
        !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return status;
    status.exists = true;
    status.attributes = data.dwFileAttributes;
    status.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.created = ticksOf(data.ftCreationTime); // a file replaced by another
    status.written = ticksOf(data.ftLastWriteTime);
    return status;
}

class PollingWatcher final : public FileWatcher {
public:
    explicit PollingWatcher(unsigned pollMs) : m_pollMs(int(std::max(1u, pollMs))) {}

    bool SetFiles(const std::vector<std::string>& paths, std::string&) override {
        std::vector<bool> changed(paths.size(), false);
        std::vector<FileStatus> statuses;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const auto at = std::find(m_files.begin(), m_files.end(), paths[i]);
            const bool kept = at != m_files.end();
            const std::size_t old = std::size_t(at - m_files.begin());
            changed[i] = kept && m_changed[old];
            statuses.push_back(kept ? m_statuses[old] : statusOf(paths[i]));
        }
        m_files = paths;
        m_statuses = std::move(statuses);
        m_changed = std::move(changed);
        return true;
    }

    std::vector<std::string> Wait(int timeoutMs) override {
        const Clock::time_point start = Clock::now();
        for (;;) {
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                const FileStatus now = statusOf(m_files[i]);
                if (!(now == m_statuses[i])) {
                    m_statuses[i] = now;
                    m_changed[i] = true;
                }
            }
            if (std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end() ||
                StopRequested()) {
                std::vector<std::string> result;
                for (std::size_t i = 0; i < m_files.size(); ++i) {
                    if (m_changed[i])
                        result.push_back(m_files[i]);
                    m_changed[i] = false;
                }
                return result;
            }
            const int ms = remainingMs(timeoutMs, start);
            if (ms == 0)
                return {};
            ::WaitForSingleObject(stopEvent(), DWORD(ms < 0 ? m_pollMs : std::min(ms, m_pollMs)));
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

std::unique_ptr<FileWatcher> FileWatcher::Create(unsigned pollMs, std::string& error) {
    stopEvent();
    if (pollMs != 0)
        return std::make_unique<PollingWatcher>(pollMs);
    // The system's notifications (ReadDirectoryChangesW) are not used yet:
    // callers fall back to polling, which always works.
    error = "cannot watch files: change notifications are not used on Windows yet";
    return nullptr;
}

void CatchStopSignals() {
    stopEvent();
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

bool StopRequested() {
    return g_stopRequested.load();
}

void RequestStop() {
    g_stopRequested.store(true);
    ::SetEvent(stopEvent());
}

} // namespace platform

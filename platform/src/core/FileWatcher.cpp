// The file watcher on inotify, the polling watcher beside it, and the stop
// request that Ctrl-C and SIGTERM make.

#include "platform/FileWatcher.h"

#include "FileWatching.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// ---- the stop request

// The writing end of the pipe that wakes a waiting watcher; -1 until made.
std::atomic<int> g_stopWrite{-1};

// Makes the pipe once; a watcher polls its reading end.
int stopPipe() {
    static const int readEnd = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        g_stopWrite.store(fds[1]);
        return fds[0];
    }();
    return readEnd;
}

extern "C" void onStopSignal(int) {
    const int saved = errno;
    RequestStop();
    errno = saved;
}

// ---- paths

namespace fs = std::filesystem;

// `path` absolute and without "." and ".." parts; as given when that fails.
fs::path absoluteOf(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? fs::path(path) : absolute.lexically_normal();
}

using detail::Clock;

// Waits up to `ms` (negative: no end) for `fd` (-1: none) to become readable
// or a stop to be requested; true when `fd` is readable.
bool waitReadable(int fd, int ms) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe(), POLLIN, 0}};
    if (StopRequested())
        return false;
    const int ready = ::poll(fds, 2, ms);
    return ready > 0 && (fds[0].revents & POLLIN) != 0;
}

// ---- inotify

// What a folder's watch reports: a file written and closed, created,
// removed or renamed into or out of it, its status changed (touch); and
// the folder itself going away.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_ONLYDIR;
// How often folders that could not be watched are tried again.
constexpr int kRetryMs = 500;

class NotifyWatcher final : public FileWatcher {
public:
    explicit NotifyWatcher(int fd) : m_fd(fd) {}
    ~NotifyWatcher() override { ::close(m_fd); }

    bool SetFiles(const std::vector<std::string>& paths, std::string& error) override {
        m_changed = detail::CarryChanges(m_files, m_changed, paths);
        m_files = paths;
        // Each file is found by its folder and name; a symbolic link also by
        // its target's, so that saving the target is seen too.
        m_names.clear();
        std::set<std::string> folders;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::vector<fs::path> places{absoluteOf(paths[i])};
            std::error_code ec;
            if (fs::is_symlink(places[0], ec)) {
                const fs::path target = fs::canonical(places[0], ec);
                if (!ec)
                    places.push_back(target);
            }
            for (const fs::path& place : places) {
                const std::string folder = place.parent_path().string();
                m_names.push_back({folder, place.filename().string(), i});
                folders.insert(folder);
            }
        }
        // Folders no longer needed lose their watch.
        for (auto it = m_watches.begin(); it != m_watches.end();) {
            if (folders.count(it->first) == 0) {
                dropWatch(it->first, it->second);
                it = m_watches.erase(it);
            } else {
                ++it;
            }
        }
        m_missing.clear();
        bool ok = true;
        for (const std::string& folder : folders) {
            if (m_watches.count(folder) != 0)
                continue;
            std::string reason;
            if (!addWatch(folder, reason)) {
                m_missing.insert(folder);
                if (!reason.empty() && ok) {
                    error = folder + ": " + reason;
                    ok = false;
                }
            }
        }
        return ok;
    }

    std::vector<std::string> Wait(int timeoutMs) override {
        const Clock::time_point start = Clock::now();
        for (;;) {
            readEvents();
            retryMissing();
            if (std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end() ||
                StopRequested())
                return detail::TakeChanged(m_files, m_changed);
            int ms = detail::RemainingMs(timeoutMs, start);
            if (ms == 0)
                return {};
            if (!m_missing.empty())
                ms = ms < 0 ? kRetryMs : std::min(ms, kRetryMs);
            waitReadable(m_fd, ms);
        }
    }

    bool Polls() const override { return false; }

private:
    struct Name {
        std::string folder;
        std::string name;
        std::size_t file; // index into m_files
    };

    // Watches `folder`; false when it cannot, with `reason` empty when it
    // simply does not exist (yet).
    bool addWatch(const std::string& folder, std::string& reason) {
        const int wd = ::inotify_add_watch(m_fd, folder.c_str(), kFolderEvents);
        if (wd < 0) {
            // ENOSPC here is the limit of watches, not a full disk.
            if (errno == ENOSPC)
                reason = "the system's limit of watched folders is reached "
                         "(fs.inotify.max_user_watches)";
            else if (errno != ENOENT && errno != ENOTDIR)
                reason = std::strerror(errno);
            return false;
        }
        m_watches[folder] = wd;
        m_folders[wd].insert(folder);
        return true;
    }

    // Ends the watch of `folder`; two names of one folder share a watch
    // descriptor, which goes when neither needs it.
    void dropWatch(const std::string& folder, int wd) {
        std::set<std::string>& names = m_folders[wd];
        names.erase(folder);
        if (names.empty()) {
            ::inotify_rm_watch(m_fd, wd);
            m_folders.erase(wd);
        }
    }

    void markFolder(const std::string& folder, const char* name) {
        for (const Name& n : m_names) {
            if (n.folder == folder && (name == nullptr || n.name == name))
                m_changed[n.file] = true;
        }
    }

    void readEvents() {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    // Events were lost: every file may have changed.
                    std::fill(m_changed.begin(), m_changed.end(), true);
                    continue;
                }
                const auto folders = m_folders.find(event->wd);
                if (folders == m_folders.end())
                    continue;
                const std::set<std::string> names = folders->second;
                const bool gone = (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
                for (const std::string& folder : names) {
                    markFolder(folder, gone || event->len == 0 ? nullptr : event->name);
                    if (gone) {
                        // The folder went away: look for it again.
                        m_watches.erase(folder);
                        m_missing.insert(folder);
                    }
                }
                if (gone) {
                    if ((event->mask & IN_IGNORED) == 0)
                        ::inotify_rm_watch(m_fd, event->wd);
                    m_folders.erase(event->wd);
                }
            }
        }
    }

    void retryMissing() {
        if (m_missing.empty() || Clock::now() - m_lastRetry < std::chrono::milliseconds(kRetryMs))
            return;
        m_lastRetry = Clock::now();
        for (auto it = m_missing.begin(); it != m_missing.end();) {
            std::string reason;
            if (addWatch(*it, reason)) {
                // Whatever it holds now is new to us.
                markFolder(*it, nullptr);
                it = m_missing.erase(it);
            } else {
                ++it;
            }
        }
    }

    int m_fd;
    std::vector<std::string> m_files;
    std::vector<bool> m_changed;
    std::vector<Name> m_names;
    std::map<std::string, int> m_watches;           // folder -> watch descriptor
    std::map<int, std::set<std::string>> m_folders; // watch descriptor -> folders
    std::set<std::string> m_missing;                // folders not watched (yet)
    Clock::time_point m_lastRetry{};
};

} // namespace

std::unique_ptr<FileWatcher> FileWatcher::Create(unsigned pollMs, std::string& error) {
    stopPipe();
    if (pollMs != 0)
        return detail::MakePollingWatcher(pollMs);
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot watch files: ") + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<NotifyWatcher>(fd);
}

void CatchStopSignals() {
    stopPipe();
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

namespace detail {

FileStatus StatusOf(const std::string& path) {
    FileStatus status;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return status;
    const auto ns = [](const timespec& t) {
        return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    status.exists = true;
    status.device = std::uint64_t(st.st_dev);
    status.identity = std::uint64_t(st.st_ino);
    status.size = std::uint64_t(st.st_size);
    status.modified = ns(st.st_mtim);
    status.changed = ns(st.st_ctim);
    return status;
}

void WaitUnlessStopped(int ms) {
    waitReadable(-1, ms);
}

void WakeStopWaiters() {
    const int fd = g_stopWrite.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
}

} // namespace detail

} // namespace platform

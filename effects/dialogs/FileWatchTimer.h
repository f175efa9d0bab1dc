#pragma once
// Files watched on a dialog's window timer: the effect editor's picture, the
// main dialog's component files for "Write again when a file changes".
//
// Each tick looks at the platform's FileWatcher without waiting; changes
// are handed over at the first tick that sees no new ones, so a save that
// takes several steps gives one reload, between one and two ticks
// (kTickMs) after its last step. Tests fire the timer by hand.

#include "platform/FileWatcher.h"
#include "platform/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class CDialog;
}

namespace effects {

class FileWatchTimer {
public:
    // The timer's interval: a change is handed over within half a second.
    static constexpr unsigned kTickMs = 100;

    explicit FileWatchTimer(platform::UINT timerId) : m_timerId(timerId) {}
    ~FileWatchTimer();
    FileWatchTimer(const FileWatchTimer&) = delete;
    FileWatchTimer& operator=(const FileWatchTimer&) = delete;

    // Watches `paths` from now on (none: the timer ticks, nothing is
    // watched), ticking on `dialog`'s timer. Changes seen before are
    // forgotten.
    void Watch(platform::CDialog& dialog, const std::vector<std::string>& paths);
    void Stop();

    platform::UINT TimerId() const { return m_timerId; }
    bool Watching() const { return m_dialog != nullptr; }
    const std::vector<std::string>& Paths() const { return m_paths; }

    // For the dialog's OnTimer(TimerId()): the watched files that changed,
    // once their changes have settled; empty otherwise.
    std::vector<std::string> OnTick();

private:
    platform::UINT m_timerId;
    platform::CDialog* m_dialog = nullptr;
    std::vector<std::string> m_paths;
    std::unique_ptr<platform::FileWatcher> m_watcher;
    std::vector<std::string> m_pending;
};

} // namespace effects

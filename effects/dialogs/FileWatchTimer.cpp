#include "effects/dialogs/FileWatchTimer.h"

#include "platform/ui/Dialog.h"

#include <algorithm>

namespace effects {

FileWatchTimer::~FileWatchTimer() {
    Stop();
}

void FileWatchTimer::Watch(platform::CDialog& dialog, const std::vector<std::string>& paths) {
    std::string error;
    if (m_watcher == nullptr)
        m_watcher = platform::FileWatcher::Create(0, error);
    // Without the system's notices the watcher looks at each tick.
    if (m_watcher == nullptr)
        m_watcher = platform::FileWatcher::Create(kTickMs, error);
    // A folder that cannot be watched leaves its files unwatched; the
    // others are watched all the same.
    if (paths != m_paths || !Watching())
        m_watcher->SetFiles(paths, error);
    m_watcher->Wait(0); // what happened before now is no change
    m_pending.clear();
    m_paths = paths;
    if (m_dialog != &dialog) {
        if (m_dialog != nullptr)
            m_dialog->KillTimer(m_timerId);
        m_dialog = dialog.SetTimer(m_timerId, kTickMs) != 0 ? &dialog : nullptr;
    }
}

void FileWatchTimer::Stop() {
    if (m_dialog != nullptr)
        m_dialog->KillTimer(m_timerId);
    m_dialog = nullptr;
    m_paths.clear();
    m_pending.clear();
}

std::vector<std::string> FileWatchTimer::OnTick() {
    if (m_watcher == nullptr || m_dialog == nullptr)
        return {};
    const std::vector<std::string> changed = m_watcher->Wait(0);
    if (!changed.empty()) {
        for (const std::string& path : changed) {
            if (std::find(m_pending.begin(), m_pending.end(), path) == m_pending.end())
                m_pending.push_back(path);
        }
        return {};
    }
    std::vector<std::string> settled;
    settled.swap(m_pending);
    return settled;
}

} // namespace effects

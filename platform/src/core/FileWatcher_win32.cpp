#include "FileNames.h"
#include "FileWatching.h"
#include "platform/FileWatcher.h"

#include <windows.h>

namespace platform {

namespace {

// ---- the stop request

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

ULONGLONG ticksOf(const FILETIME& time) {
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

std::unique_ptr<FileWatcher> FileWatcher::Create(unsigned pollMs, std::string& error) {
    stopEvent();
    if (pollMs != 0)
        return detail::MakePollingWatcher(pollMs);
    // The system's notifications (ReadDirectoryChangesW) are not used yet:
    // callers fall back to polling, which always works.
    error = "cannot watch files: change notifications are not used on Windows yet";
    return nullptr;
}

void CatchStopSignals() {
    stopEvent();
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

namespace detail {

FileStatus StatusOf(const std::string& path) {
    FileStatus status;
    std::wstring wide;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!WidePath(path, wide) ||
        !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return status;
    status.exists = true;
    status.device = data.dwFileAttributes;
    status.identity = ticksOf(data.ftCreationTime); // a file replaced by another
    status.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.modified = std::int64_t(ticksOf(data.ftLastWriteTime));
    return status;
}

void WaitUnlessStopped(int ms) {
    ::WaitForSingleObject(stopEvent(), DWORD(ms));
}

void WakeStopWaiters() {
    ::SetEvent(stopEvent());
}

} // namespace detail

} // namespace platform

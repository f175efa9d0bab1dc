#pragma once
// Timers of the user-interface thread, each known by its owner and the
// owner's id for it: the window timers of the dialogs. Each runs as a thread
// timer of the window manager (SetTimer without a window), whose ticks reach
// the callback given when it was started while the thread dispatches its
// messages (a modal loop, a message box, a menu). A stopped timer never
// ticks again, not even for a tick already waiting in the queue.

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace platform::win32 {

class ThreadTimers {
public:
    ThreadTimers() = default;
    ~ThreadTimers();
    ThreadTimers(const ThreadTimers&) = delete;
    ThreadTimers& operator=(const ThreadTimers&) = delete;

    // Starts timer `id` of `owner`, or restarts it with the new period and
    // callback; `ms` is taken to at least 10 ms as the window manager does.
    // False when the window manager has no timer left.
    bool Start(const void* owner, UINT id, UINT ms, std::function<void()> tick);
    // False when no such timer ran.
    bool Stop(const void* owner, UINT id);
    void StopAll(const void* owner);
    bool Running(const void* owner, UINT id) const;

private:
    using Key = std::pair<const void*, UINT>;
    struct Timer {
        std::uintptr_t event; // the window manager's id for it
        std::function<void()> tick;
    };
    static void tickOf(std::uintptr_t event);

    std::map<Key, Timer> m_timers;
};

} // namespace platform::win32

#include "win32/ThreadTimers.h"

#include <algorithm>
#include <windows.h>

namespace platform::win32 {

namespace {

// The window manager's timer ids to the set and key they belong to: its
// tick procedure has nothing else to go by.
struct Route {
    ThreadTimers* timers;
    std::pair<const void*, UINT> key;
};
std::map<UINT_PTR, Route>& routes() {
    static std::map<UINT_PTR, Route> all;
    return all;
}

} // namespace

ThreadTimers::~ThreadTimers() {
    for (auto& [key, timer] : m_timers) {
        KillTimer(nullptr, timer.event);
        routes().erase(timer.event);
    }
}

void ThreadTimers::tickOf(std::uintptr_t event) {
    auto route = routes().find(event);
    if (route == routes().end())
        return; // stopped since the tick was queued
    ThreadTimers& self = *route->second.timers;
    auto it = self.m_timers.find(route->second.key);
    if (it == self.m_timers.end())
        return;
    // A copy: the callback may stop or restart its own timer.
    const std::function<void()> tick = it->second.tick;
    tick();
}

bool ThreadTimers::Start(const void* owner, UINT id, UINT ms, std::function<void()> tick) {
    const Key key{owner, id};
    // A restart is a new timer: a tick of the old one that is already
    // queued finds no route and is dropped.
    Stop(owner, id);
    const UINT period = std::clamp<UINT>(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const UINT_PTR event = SetTimer(nullptr, 0, period, [](::HWND, ::UINT, ::UINT_PTR e, ::DWORD) {
        tickOf(e);
    });
    if (event == 0)
        return false;
    m_timers[key] = Timer{event, std::move(tick)};
    routes()[event] = Route{this, key};
    return true;
}

bool ThreadTimers::Stop(const void* owner, UINT id) {
    auto it = m_timers.find({owner, id});
    if (it == m_timers.end())
        return false;
    KillTimer(nullptr, it->second.event);
    routes().erase(it->second.event);
    m_timers.erase(it);
    return true;
}

void ThreadTimers::StopAll(const void* owner) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == owner) {
            KillTimer(nullptr, it->second.event);
            routes().erase(it->second.event);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool ThreadTimers::Running(const void* owner, UINT id) const {
    return m_timers.count({owner, id}) != 0;
}

} // namespace platform::win32

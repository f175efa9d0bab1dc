#pragma once
// The back end's own UI host: Host() returns it while no other host is
// installed. Each back end (Qt, Win32) defines it once, next to its host.

namespace platform {

class UiHost;

namespace detail {

UiHost& RealHost();

} // namespace detail
} // namespace platform

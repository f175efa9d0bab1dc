#pragma once
// How long a FIFO's other end is waited for. A FIFO with no program on the
// other end fails instead of blocking for ever, but not at the very first
// look: a script that starts the writer (or reader) in the background just
// before this program ("cat file > fifo & tessaly-style ...") may not have
// opened it yet.

#include <chrono>

namespace platform::detail {

inline constexpr std::chrono::milliseconds kFifoPeerWait{500};
inline constexpr std::chrono::milliseconds kFifoPeerStep{5};

} // namespace platform::detail

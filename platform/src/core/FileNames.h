#pragma once
// Helpers of the file units (temporary files, the output file): folders
// opened by descriptor, unique name parts, and the names that must go when
// the process is ended by a signal.

#include <string>

namespace platform::detail {

// Opens `folder` as a folder descriptor to create and rename files in:
// readable when it may be read (so that it can be synced), else for its
// path only. -1 with errno set on failure.
int OpenFolder(const std::string& folder);

// Eight random hexadecimal digits.
std::string UniquePart();

// Holds the temporary name `name` (at most kCleanupNameSize - 1 bytes) in
// the folder `dirFd` for removal should SIGINT, SIGTERM or SIGHUP end the
// process; the handlers are installed with the first name, for each signal
// whose action is still the default. Returns a slot for ReleaseCleanupName,
// or -1 when every slot is taken (the name is then not cleaned up).
int HoldNameForCleanup(int dirFd, const char* name);

// Forgets the name in `slot` (-1 does nothing); the file is left as it is.
void ReleaseCleanupName(int slot);

inline constexpr int kCleanupNameSize = 64;

} // namespace platform::detail

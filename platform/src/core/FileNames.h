#pragma once
// Helpers of the file units (temporary files, the output file): folders
// opened by descriptor, unique name parts, and the names that must go when
// the process is ended by a signal; on Windows, the UTF-16 of paths and the
// errno values of Win32 errors.

#include <string>
#include <string_view>

namespace platform::detail {

// Eight random hexadecimal digits.
std::string UniquePart();

#ifdef _WIN32

// The UTF-16 of the UTF-8 path `path` for the wide calls; false (errno
// EILSEQ) when `path` is not UTF-8.
bool WidePath(std::string_view path, std::wstring& wide);

// The UTF-8 of a UTF-16 text (a path or a message of the system).
std::string Utf8OfWide(std::wstring_view wide);

// The errno value nearest to the Win32 error `error` (GetLastError), so
// that messages read the same as on other systems.
int ErrnoOf(unsigned long error);

// An open file's handle for descriptor `fd`, or null.
void* HandleOf(int fd);

// Whether the handle is a file on a disk (not a pipe, a console or a
// device): only those can be synced.
bool IsDiskFile(void* handle);

// Brings a disk file's data to the storage device (FlushFileBuffers); a
// pipe (where that would wait for the reader), a console or a device has
// nothing to sync. False with errno set on failure.
bool SyncHandle(void* handle);

#else

// Opens `folder` as a folder descriptor to create and rename files in:
// readable when it may be read (so that it can be synced), else for its
// path only. -1 with errno set on failure.
int OpenFolder(const std::string& folder);

// Holds the temporary name `name` (at most kCleanupNameSize - 1 bytes) in
// the folder `dirFd` for removal should SIGINT, SIGTERM or SIGHUP end the
// process; the handlers are installed with the first name, for each signal
// whose action is still the default. Returns a slot for ReleaseCleanupName,
// or -1 when every slot is taken (the name is then not cleaned up).
int HoldNameForCleanup(int dirFd, const char* name);

// Forgets the name in `slot` (-1 does nothing); the file is left as it is.
void ReleaseCleanupName(int slot);

inline constexpr int kCleanupNameSize = 64;

#endif

} // namespace platform::detail

#pragma once
// Helpers of the file units (temporary files, the output file, unpack's
// folder, the reader): the calls on descriptors that the units' shared code
// (Name_common.cpp) makes, unique name parts, the kind of a file as the
// system tells it; on POSIX folders opened by
// descriptor and the names that must go when the process is ended by a
// signal; on Windows, the UTF-16 of paths and the errno values of Win32
// errors.

#include "platform/FileKind.h"

#include <string>
#include <string_view>

namespace platform::detail {

// Eight random hexadecimal digits.
std::string UniquePart();

// Closes the descriptor `fd`. An interrupted close counts as done: the
// descriptor is gone either way. False with errno set on failure.
bool CloseDescriptor(int fd);

// Brings what was written through `fd` to the storage device; a pipe, a
// terminal or a device, which have nothing to sync, count as synced. False
// with errno set on failure.
bool SyncDescriptor(int fd);

// A folder as messages show it, with a trailing separator.
std::string FolderLabel(const std::string& folder);

// Whether the failure `error` (an errno value) to put a new file in place
// under a name lies with the folder (it may not be written in) rather than
// with the name.
bool IsFolderError(int error);

#ifdef _WIN32

// The UTF-16 of the UTF-8 path `path` for the wide calls; false (errno
// EILSEQ) when `path` is not UTF-8.
bool WidePath(std::string_view path, std::wstring& wide);

// The UTF-8 of a UTF-16 text (a path or a message of the system).
std::string Utf8OfWide(std::wstring_view wide);

// The errno value nearest to the Win32 error `error` (GetLastError), so
// that messages read the same as on other systems.
int ErrnoOf(unsigned long error);

// The kind of the file open as `handle` (GetFileType, the attributes).
FileKind KindOfHandle(void* handle);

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

// The kind of a file of mode `mode` (stat's st_mode).
FileKind KindOfMode(unsigned mode);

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

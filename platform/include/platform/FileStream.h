#pragma once
// Standard I/O streams over descriptors that their owner keeps open, so that
// a file is written and read through the descriptor that created it and is
// never opened again by name.

#include <cstdio>
#include <string>

namespace platform {

// A new stream over a duplicate of `descriptor`, with `mode` ("rb" or "wb";
// "wb" does not empty the file). A read stream starts at the file's start.
// The caller closes the stream; `descriptor` stays open and shares the file
// position with it. Null, with `reason` (when given) set, on failure.
std::FILE* OpenDescriptorStream(int descriptor, const char* mode, std::string* reason = nullptr);

// Brings what `stream` has written to the storage device: flushes it and
// asks the system to write the file's data out. A file that cannot be
// synced (a pipe, a terminal, a device) counts as synced once flushed.
// False, with errno set, when either step fails.
bool SyncStream(std::FILE* stream);

// Hands what `stream` has written so far to the system and asks it to start
// writing the file's data out now, without waiting for it, so that a later
// SyncStream finds little left to do. Files that cannot be synced are only
// flushed. False, with errno set, when the flush fails.
bool StartWriteback(std::FILE* stream);

} // namespace platform

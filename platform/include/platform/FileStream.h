#pragma once
// Standard I/O streams over descriptors that their owner keeps open, so that
// a file is written and read through the descriptor that created it and is
// never opened again by name.

#include <cstddef>
#include <cstdint>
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

// The descriptor `stream` writes through, or -1.
int StreamDescriptor(std::FILE* stream);

// Waits until the file data the system holds for `descriptor` is on the
// storage device, as SyncStream does, but without touching any stream: so
// it may run on another thread while one writes to a stream over the same
// file (which stays open meanwhile). Files that cannot be synced count as
// synced. False, with errno set, on failure.
bool SyncWrittenData(int descriptor);

// Reads up to `size` bytes at `offset` of the file open as `descriptor`,
// without moving its position (which the descriptor's duplicates share, a
// writer's included). Returns the bytes read, 0 at the end of the file, -1
// with errno set on failure.
long long ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t size);

} // namespace platform

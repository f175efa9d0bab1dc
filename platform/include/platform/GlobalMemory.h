#pragma once
// Movable global memory blocks.
//
// A block is reached through its handle and its bytes through a lock. Every call accepts any handle value: a handle
// that is not a live block is recognised and refused without being touched.
// Handles of loaded resources (Resources.h) are recognised too: locking one
// yields the resource's bytes, unlocking or freeing one does nothing, and
// GlobalFlags answers GMEM_INVALID_HANDLE for them, as for any handle that is
// not a global memory block.
//
// Single-threaded: every call belongs to the user-interface thread.

#include "platform/Types.h"

#include <cstddef>

namespace platform {

struct GlobalObject; // opaque; a block or a loaded resource
using HGLOBAL = GlobalObject*;

inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// Allocates a block of `bytes` bytes, all zero (whatever the flags say, so
// that a reader that fills it only in part leaves zeros, not old memory).
// Returns null when the memory cannot be had. A size of 0 gives a valid
// block of no bytes.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);

// Locks a block and returns the address of its first byte; every lock must be
// matched by GlobalUnlock. For a resource handle returns the resource's bytes
// (read-only in spirit; resources are never written). Null for anything else,
// and for a block of no bytes.
void* GlobalLock(HGLOBAL h);

// Undoes one lock. Returns TRUE while the block is still locked, FALSE when
// the last lock went or the handle was not locked (or not a block).
BOOL GlobalUnlock(HGLOBAL h);

// Frees a block, locked or not. Returns null on success, and the handle
// itself when it is not a block (a resource handle is left alone).
HGLOBAL GlobalFree(HGLOBAL h);

// The block's lock count in the low byte, or GMEM_INVALID_HANDLE when the
// handle is not a global memory block (null, freed, or a resource).
UINT GlobalFlags(HGLOBAL h);

// Size in bytes of a block or of a loaded resource; 0 for anything else.
std::size_t GlobalSize(HGLOBAL h);

} // namespace platform

/*
 * Provides Windows-style global memory handles on top of the C++ heap. A handle is a pointer to a
 * GlobalObject, and a shared set of live objects is asked before the pointer is used. Blocks are
 * counted, locked and freed here, while resource objects only join the set so that GlobalLock and
 * GlobalSize accept them too.
 */
#include "platform/GlobalMemory.h"

#include "../../testing/TestHooks.h"
#include "GlobalObject.h"

#include <cstring>
#include <new>
#include <unordered_set>

namespace platform {
namespace {

// Every live handle, so that a stale or foreign value is refused instead of
// being dereferenced.
std::unordered_set<const GlobalObject*>& liveObjects() {
    static std::unordered_set<const GlobalObject*> objects;
    return objects;
}

std::size_t& liveBlocks() {
    static std::size_t count = 0;
    return count;
}

// The object behind a live handle, or null; one look-up per call, since the
// preview locks and unlocks its cell pictures hundreds of times a tick.
GlobalObject* live(HGLOBAL h) {
    if (h == nullptr)
        return nullptr;
    const auto& objects = liveObjects();
    return objects.find(h) != objects.end() ? h : nullptr;
}

GlobalObject* asBlock(HGLOBAL h) {
    GlobalObject* object = live(h);
    return object != nullptr && object->kind == GlobalObject::Kind::Block ? object : nullptr;
}

std::unique_ptr<BYTE[]> zeroedBytes(std::size_t bytes) {
    // An empty block still gets one byte, so that a null result can only mean that memory ran out.
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[bytes == 0 ? 1 : bytes]);
    if (data)
        std::memset(data.get(), 0, bytes == 0 ? 1 : bytes);
    return data;
}

} // namespace

namespace detail {
void RegisterResourceObject(GlobalObject* object) {
    liveObjects().insert(object);
}
} // namespace detail

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
    auto data = zeroedBytes(bytes);
    if (!data)
        return nullptr;
    auto* object = new (std::nothrow) GlobalObject{GlobalObject::Kind::Block, std::move(data)};
    if (object == nullptr)
        return nullptr;
    object->size = bytes;
    liveObjects().insert(object);
    ++liveBlocks();
    return object;
}

void* GlobalLock(HGLOBAL h) {
    GlobalObject* object = live(h);
    if (object == nullptr)
        return nullptr;
    // Resource bytes are read-only and stay in place, so they are handed out without counting a
    // lock.
    if (object->kind == GlobalObject::Kind::Resource)
        return const_cast<BYTE*>(object->resource);
    GlobalObject* block = object;
    // An empty block yields null although a byte was allocated for it, and its lock count stays as
    // it was.
    if (block->size == 0)
        return nullptr;
    // The count stops at GMEM_LOCKCOUNT, the mask GlobalFlags applies, so it cannot run over into
    // other bits.
    if (block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->block.get();
}

BOOL GlobalUnlock(HGLOBAL h) {
    GlobalObject* block = asBlock(h);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    // After two locks, the first unlock leaves 1 and returns TRUE; the second leaves 0 and returns
    // FALSE, as does a third, which changes nothing.
    --block->locks;
    return block->locks != 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    GlobalObject* block = asBlock(h);
    // Returning the handle itself signals failure; resource handles end here as well and are not
    // freed.
    if (block == nullptr)
        return h;
    // Leaves the set before the delete, so that the freed handle is refused from then on.
    liveObjects().erase(block);
    --liveBlocks();
    delete block;
    return nullptr;
}

UINT GlobalFlags(HGLOBAL h) {
    const GlobalObject* block = asBlock(h);
    return block == nullptr ? GMEM_INVALID_HANDLE : (block->locks & GMEM_LOCKCOUNT);
}

std::size_t GlobalSize(HGLOBAL h) {
    const GlobalObject* object = live(h);
    return object == nullptr ? 0 : object->size;
}

std::size_t GlobalLiveBlockCount() {
    return liveBlocks();
}

} // namespace platform

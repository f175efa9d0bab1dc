#include "platform/GlobalMemory.h"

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

GlobalObject* asBlock(HGLOBAL h) {
    if (h == nullptr || !liveObjects().contains(h) || h->kind != GlobalObject::Kind::Block)
        return nullptr;
    return h;
}

bool isResource(HGLOBAL h) {
    return h != nullptr && liveObjects().contains(h) && h->kind == GlobalObject::Kind::Resource;
}

std::unique_ptr<BYTE[]> zeroedBytes(std::size_t bytes) {
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[bytes == 0 ? 1 : bytes]);
    if (data)
        std::memset(data.get(), 0, bytes == 0 ? 1 : bytes);
    return data;
}

} // namespace

namespace detail {
void RegisterResourceObject(GlobalObject* object) { liveObjects().insert(object); }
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
    if (isResource(h))
        return const_cast<BYTE*>(h->resource);
    GlobalObject* block = asBlock(h);
    if (block == nullptr || block->size == 0)
        return nullptr;
    if (block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->block.get();
}

BOOL GlobalUnlock(HGLOBAL h) {
    GlobalObject* block = asBlock(h);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    --block->locks;
    return block->locks != 0 ? TRUE : FALSE;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT /*flags*/) {
    GlobalObject* block = asBlock(h);
    if (block == nullptr || block->locks != 0)
        return nullptr;
    auto data = zeroedBytes(bytes);
    if (!data)
        return nullptr;
    std::memcpy(data.get(), block->block.get(), bytes < block->size ? bytes : block->size);
    block->block = std::move(data);
    block->size = bytes;
    return block;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    GlobalObject* block = asBlock(h);
    if (block == nullptr)
        return h;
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
    if (isResource(h))
        return h->size;
    const GlobalObject* block = asBlock(h);
    return block == nullptr ? 0 : block->size;
}

std::size_t GlobalLiveBlockCount() { return liveBlocks(); }

} // namespace platform

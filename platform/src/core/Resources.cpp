/*
 * Looks up byte blocks by type and number and gives them out through Windows-style handles.
 * AddResources fills a shared table, FindResource turns a table entry into a ResourceInfo kept for
 * the whole process, and the load, lock and size functions work on that object.
 */
#include "platform/Resources.h"

#include "../../testing/TestHooks.h"
#include "GlobalObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

struct ResourceInfo {
    GlobalObject loaded;
};

namespace {

std::function<bool(std::string_view, UINT)>& resourceFilter() {
    static std::function<bool(std::string_view, UINT)> filter;
    return filter;
}

// Entries are held by pointer, so an array passed to AddResources must outlive every later lookup.
struct Tables {
    std::mutex mutex;
    std::map<std::pair<std::string, UINT>, const ResourceEntry*> entries;
};

// The entries of every table added so far. Built on first use, so a table
// may be added before any other static object of the program exists.
Tables& tables() {
    static Tables all;
    return all;
}

const ResourceEntry* findEntry(const std::pair<std::string, UINT>& key) {
    Tables& all = tables();
    const std::lock_guard lock(all.mutex);
    const auto it = all.entries.find(key);
    return it == all.entries.end() ? nullptr : it->second;
}

// Resources found so far, kept for the whole process so that handles stay
// valid and the same resource always gives the same handle.
std::map<std::pair<std::string, UINT>, std::unique_ptr<ResourceInfo>>& foundResources() {
    static std::map<std::pair<std::string, UINT>, std::unique_ptr<ResourceInfo>> found;
    return found;
}

} // namespace

bool AddResources(const ResourceEntry* entries, std::size_t count) {
    Tables& all = tables();
    const std::lock_guard lock(all.mutex);
    // emplace keeps the first entry for a type and id; a later duplicate is ignored.
    for (std::size_t i = 0; i < count; ++i)
        all.entries.emplace(std::make_pair(std::string(entries[i].type), entries[i].id),
                            &entries[i]);
    return true;
}

HRSRC FindResource(std::string_view type, UINT id) {
    // The filter is asked before the resources already found, so it also hides one whose handle
    // was given out earlier.
    if (resourceFilter() && resourceFilter()(type, id))
        return nullptr;
    auto key = std::make_pair(std::string(type), id);
    auto& found = foundResources();
    if (auto it = found.find(key); it != found.end())
        return it->second.get();

    const ResourceEntry* entry = findEntry(key);
    if (entry == nullptr)
        return nullptr;

    auto info = std::make_unique<ResourceInfo>();
    info->loaded.kind = GlobalObject::Kind::Resource;
    info->loaded.resource = entry->bytes;
    info->loaded.size = entry->size;
    detail::RegisterResourceObject(&info->loaded);
    return found.emplace(std::move(key), std::move(info)).first->second.get();
}

DWORD SizeofResource(HRSRC res) {
    return res == nullptr ? 0 : DWORD(res->loaded.size);
}

HGLOBAL LoadResource(HRSRC res) {
    return res == nullptr ? nullptr : const_cast<GlobalObject*>(&res->loaded);
}

const void* LockResource(HGLOBAL loaded) {
    // Only handles for which GlobalFlags reports GMEM_INVALID_HANDLE pass, which keeps other
    // global memory objects out.
    if (loaded == nullptr || GlobalFlags(loaded) != GMEM_INVALID_HANDLE)
        return nullptr;
    return GlobalLock(loaded);
}

// A missing resource travels through the calls as null and gives an empty string. The length comes
// from the resource size, so zero bytes inside the text are kept.
std::string LoadStringResource(UINT id) {
    HRSRC res = FindResource(RT_STRING, id);
    const void* bytes = LockResource(LoadResource(res));
    if (bytes == nullptr)
        return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(res));
}

// An empty function removes the filter.
void SetResourceFilter(std::function<bool(std::string_view type, UINT id)> hide) {
    resourceFilter() = std::move(hide);
}

} // namespace platform

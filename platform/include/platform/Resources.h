#pragma once
// The program's own resources, looked up by type and number.
//
// Resources are compiled into the executable as plain data (tables that
// tessaly-resgen writes, see res/CMakeLists.txt), and their bytes are used in
// place, as a resource section is: nothing is copied, nothing is ever freed.

#include "platform/GlobalMemory.h"
#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* RT_BITMAP = "BITMAP"; // packed DIBs
inline constexpr const char* RT_DIALOG = "DIALOG"; // dialog templates
inline constexpr const char* RT_ICON = "ICON";     // icon images
inline constexpr const char* RT_STRING = "STRING"; // UTF-8 texts
inline constexpr const char* RT_VERSION = "VERSION";

struct ResourceInfo; // opaque
using HRSRC = const ResourceInfo*;

// Finds the resource `id` of `type`; null when the program has none.
HRSRC FindResource(std::string_view type, UINT id);

// Size in bytes of a found resource; 0 for null.
DWORD SizeofResource(HRSRC res);

// A handle for the resource's data, or null for null. The handle is valid for
// the whole process; GlobalLock and LockResource yield its bytes.
HGLOBAL LoadResource(HRSRC res);

// The resource's bytes, or null.
const void* LockResource(HGLOBAL loaded);

// Loads string resource `id`; empty when it is missing.
std::string LoadStringResource(UINT id);

// One compiled-in resource, as the generated tables hold them.
struct ResourceEntry {
    const char* type;
    UINT id;
    const unsigned char* bytes;
    std::size_t size;
};

// Adds a generated table of `count` entries to the program's resources; the
// entries are kept, not copied. A table calls it as the program starts; a
// later table's entry of the same type and number is not used. Returns true.
bool AddResources(const ResourceEntry* entries, std::size_t count);

} // namespace platform

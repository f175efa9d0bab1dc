#pragma once
// The C++ source that compiles resources into the program as plain data:
//
//   alignas(16) const unsigned char kBytes0[] = {0x28, 0x00, ...};
//   const platform::ResourceEntry kEntries[] = {{"BITMAP", 130, kBytes0, 1024}, ...};
//   const bool kAdded = platform::AddResources(kEntries, 12);
//
// The table adds itself to the program's resources as the program starts
// (platform/Resources.h); the build links its object file into every
// program directly, so that no linker drops it.

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

struct TableEntry {
    std::string type; // "BITMAP", "STRING", ...
    unsigned id = 0;
    std::vector<std::uint8_t> bytes;
    std::string from; // the file it came from, for the comment
};

std::string WriteResourceTable(const std::vector<TableEntry>& entries);

} // namespace resgen

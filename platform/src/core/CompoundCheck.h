#pragma once
// A check of a compound file's structure before libgsf reads it: libgsf
// drops directory entries it cannot use with a warning of its own rather
// than failing, so a damaged file would look like one with elements
// missing. This check answers what is wrong, naming the entry.

#include <cstdint>
#include <string>

namespace platform::detail {

// Checks the compound file in the file at `descriptor` (read with pread,
// `fileSize` bytes): the header, the chains of the allocation tables and
// the directory (no loop, no sector outside the file), the directory tree
// (every entry reached once, no index outside the directory, names of 1 to
// 31 characters) and the chain of every stream of the regular size (long
// enough for its length). Empty when all is well, else the reason.
std::string CheckCompoundFile(int descriptor, std::uint64_t fileSize, std::size_t maxEntries);

} // namespace platform::detail

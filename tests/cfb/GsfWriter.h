#pragma once
// The reference writer: the same tree written through libgsf's MS-OLE
// writer, which the program was first built on. Our compound files must be
// its files byte for byte.

#include "cfb/Writer.h"

#include <string>

namespace testing_cfb {

// Writes `tree` to the file `path` through libgsf: the elements created in
// the tree's order, each stream written whole before the next is created,
// in pieces of 3000 bytes read from its source; class ids, and the
// modification times of all but the root (libgsf takes no time for it).
// False, with `error` set, on
// failure.
bool WriteWithGsf(const cfb::Tree& tree, const std::string& path, std::string* error);

} // namespace testing_cfb

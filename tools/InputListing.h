#pragma once
// The --verbose listing of what goes into a style file.

#include "manifest/StyleManifest.h"

#include <iosfwd>

namespace tools {

// Writes one line per text (its length), per component (its path and size,
// or why it has none) and per effect (its picture source and Info numbers).
void ListInputs(const manifest::StyleManifest& manifest, std::ostream& out);

} // namespace tools

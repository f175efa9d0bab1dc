#pragma once
// The style a command looks into, given as a style file or as a manifest:
// a manifest is compiled first (as compile would, into a scratch folder),
// so a style and the project it came from look the same.

#include "reading/StyleSnapshot.h"

#include <string>

namespace tools {

// False, with `error` saying why, when `path` cannot be read or compiled.
bool LoadInput(const std::string& path, reading::StyleSnapshot& snapshot, std::string& error);

} // namespace tools

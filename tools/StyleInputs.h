#pragma once
// The files a style is made from (manifest::StyleInputs) as build systems
// and the checks need them: Make rules of them, and every file checked.

#include "manifest/StyleManifest.h"
#include "stylefile/ComponentCheck.h"

#include <string>
#include <vector>

namespace tools {

// A Make rule "TARGET: INPUT..." as compilers' -MD write it: one input a
// line after a backslash, spaces and '#' escaped with a backslash, '$' as
// "$$".
std::string MakeDependencies(const std::string& target, const std::vector<std::string>& inputs);

// `path` escaped for a Make rule.
std::string EscapeForMake(const std::string& path);

// Every component file against its table row, then every effect picture
// that is not the built-in one; a picture the compile converts with the
// options the manifest gives it.
std::vector<stylefile::Finding> CheckStyleInputs(const manifest::StyleManifest& manifest);

} // namespace tools

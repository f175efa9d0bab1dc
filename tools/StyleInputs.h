#pragma once
// The files a style is made from, as build systems and the checks need them:
// the manifest, every component file named, and every effect picture that is
// not the built-in one.

#include "manifest/StyleManifest.h"
#include "stylefile/ComponentCheck.h"

#include <map>
#include <string>
#include <vector>

namespace tools {

// The inputs of `manifest` read from `manifestPath` ("" when none; standard
// input is no file and is left out), as
// absolute paths, each once, in the order: the manifest, the components in
// the table's order, the effects in the table's order.
std::vector<std::string> StyleInputs(const manifest::StyleManifest& manifest,
                                     const std::string& manifestPath);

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

// The conversion options of the manifest's object forms as the compile
// takes them (stylefile::CompileOptions::conversions): by element, a
// component's label ("Bitmap") or an effect's name ("NETGET"), each option
// left out at the conversion's default.
std::map<std::string, stylefile::ConvertOptions>
CompileConversions(const manifest::StyleManifest& manifest);

} // namespace tools

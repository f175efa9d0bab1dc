#pragma once
// What a manifest gives the compile besides its fields and effect rows: the
// files it names (what a build system or a watch looks at) and the
// conversion options of its object forms, as the compile takes them. The
// batch compiler and the program's dialog read both from here.

#include "StyleManifest.h"
#include "stylefile/Convert.h"

#include <map>
#include <string>
#include <vector>

namespace manifest {

// The inputs of `manifest` read from `manifestPath` ("" when none; standard
// input is no file and is left out), as
// absolute paths, each once, in the order: the manifest, the components in
// the table's order, the effects in the table's order.
std::vector<std::string> StyleInputs(const StyleManifest& manifest,
                                     const std::string& manifestPath);

// Whether an effect row names a picture file of its own (not the built-in
// one).
bool NamesEffectFile(const EffectSettings& row);

// The conversion options of the manifest's object forms as the compile
// takes them (stylefile::CompileOptions::conversions): by element, a
// component's label ("Bitmap") or an effect's name ("NETGET"), each option
// left out at the conversion's default.
std::map<std::string, stylefile::ConvertOptions> CompileConversions(const StyleManifest& manifest);

} // namespace manifest

#pragma once
// The reading commands of tessaly-style: list, extract, unpack and verify.
// Each prints the result of its reading in reading/StyleReading.h and
// returns the tool's exit status (StyleTool.h); `out` gets the result, `err`
// messages.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// The element tree with sizes, the texts, and per effect its Info values
// and whether its picture is the built-in one; as JSON with `json`.
int ListStyle(const std::string& path, bool json, std::ostream& out, std::ostream& err);

// The bytes of the stream `element` ("NETGET/Bitmap"; case does not matter)
// into `output` ("-": standard output), replaced only when complete.
int ExtractElement(const std::string& path, const std::string& element, const std::string& output,
                   std::ostream& err);

// Every component into FOLDER/<stream name><extension>, each effect's
// picture that is not the built-in one into FOLDER/effects/<NAME>.bmp, and
// FOLDER/style.json, the manifest that compiles to the same style file.
// Elements that belong to no style go under FOLDER/other/ with safe names,
// listed in FOLDER/other/NAMES.txt (control characters escaped as \xNN).
// A folder that is not empty is refused unless `force`.
int UnpackStyle(const std::string& path, const std::string& folder, bool force, std::ostream& out,
                std::ostream& err);

// Checks each file; prints every problem as "FILE: problem". 0 when every
// file is good, 1 otherwise.
int VerifyStyles(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err);

} // namespace tools

#pragma once
// The compile's one step of conversion: a component or effect picture that
// is a PNG, GIF or JPEG (by its content) is
// made into the file its role needs, as `tessaly-style convert` and `avi`
// make it, into a temporary file that has no name, which the compile hands
// to its plan as a component already open (OpenedComponent in
// ComponentFile.h). Every other file is stored as it stands, byte for byte.

#include "platform/TempFile.h"
#include "stylefile/Convert.h"

#include <cstdint>
#include <optional>
#include <string>

namespace stylefile {

struct ConvertedFile {
    platform::TempFile file; // the converted bytes, from its start
    std::uint64_t size = 0;
    // What was made of what, for a listing: "art/main.png (PNG): a 480 x 372
    // BMP of 16 bits (5-5-5)".
    std::string summary;
};

// Converts the file at `path` for `role` when it needs it; `out` is left
// empty for a file that is copied as it stands. False, with `error` the
// reason (the picture's, or the temporary file's), when the conversion
// fails.
bool ConvertForCompile(const std::string& path, const ConvertRole& role,
                       const ConvertOptions& options, std::optional<ConvertedFile>& out,
                       std::string& error);

} // namespace stylefile

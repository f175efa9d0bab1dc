#pragma once
// File-dialog filters written as "description|pattern|description|pattern||"
// (patterns separated by ';'), taken apart for a back end's file dialog.

#include <string>
#include <vector>

namespace platform {

struct FileFilterEntry {
    std::string description;           // shown as written, spaces included
    std::vector<std::string> patterns; // as written, without surrounding spaces
};

// The entries of `filter`, in order. A trailing entry without a pattern is
// dropped; an empty filter gives none.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

} // namespace platform

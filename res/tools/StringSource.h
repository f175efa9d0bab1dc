#pragma once
// Parses the string table: one line per string, "<id> <text>". The text is
// everything after the single blank that follows the id, kept exactly
// (UTF-8). Any fault throws SourceError naming the line.

#include "SourceText.h"

#include <map>
#include <string>

namespace resgen {

class StringSource {
public:
    static std::map<int, std::string> Parse(const SourceText& source);
};

} // namespace resgen

/*
 * Builds the map from id to text line by line and stops at the first fault.
 */
#include "StringSource.h"

namespace resgen {

std::map<int, std::string> StringSource::Parse(const SourceText& source) {
    std::map<int, std::string> strings;
    for (const SourceLine& line : source.lines()) {
        if (line.text.find_first_not_of(" \t") == std::string::npos)
            continue;
        // For "12 Open file" the blank is at 2, giving id 12 and "Open file"; "12 " is refused
        // because no text follows.
        const auto blank = line.text.find(' ');
        if (blank == std::string::npos || blank + 1 >= line.text.size())
            source.fail(line.number, "a string line is \"<id> <text>\"");
        const int id =
            ParseNumber(source, line.number, line.text.substr(0, blank), "the string id", 1, 65535);
        if (!strings.emplace(id, line.text.substr(blank + 1)).second)
            source.fail(line.number, "string " + std::to_string(id) + " is given twice");
    }
    return strings;
}

} // namespace resgen

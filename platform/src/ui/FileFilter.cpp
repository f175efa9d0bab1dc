/*
 * Cuts a filter string at '|', then takes the parts in pairs of description and pattern list,
 * cutting each list at ';'. The pieces are views of the caller's string until they are copied into
 * the entries.
 */
#include "FileFilter.h"

#include <string_view>

namespace platform {

namespace {

// Gives at least one part, even for empty text, and keeps empty parts, which the search for the
// closing "||" relies on.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
    const std::vector<std::string_view> parts = split(filter, '|');
    std::vector<FileFilterEntry> entries;
    // "Text|*.txt;*.log||" splits into four parts: the first pair gives one entry with two
    // patterns, the second is empty and ends the loop. An odd part at the end is ignored.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break; // the closing "||"
        FileFilterEntry entry;
        entry.description = std::string(parts[i]);
        for (std::string_view pattern : split(parts[i + 1], ';'))
            if (!trimmed(pattern).empty())
                entry.patterns.emplace_back(trimmed(pattern));
        if (!entry.patterns.empty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace platform

/*
 * Turns text into numbered lines and gives parsers shared ways to split, range-check and reject
 * them. Load reads a whole file and passes it to FromString, so a file and a string in memory are
 * cut into lines alike.
 */
#include "SourceText.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace resgen {

SourceError::SourceError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

SourceText SourceText::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError(path, 0, "cannot read the file");
    std::ostringstream content;
    content << in.rdbuf();
    return FromString(path, content.str());
}

SourceText SourceText::FromString(const std::string& name, const std::string& content) {
    SourceText source;
    source.m_name = name;
    std::istringstream in(content);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        if (first != std::string::npos && text.compare(first, 2, "//") == 0)
            text.clear();
        source.m_lines.push_back({number, text});
    }
    return source;
}

void SourceText::fail(int line, const std::string& message) const {
    throw SourceError(m_name, line, message);
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

int ParseNumber(const SourceText& source, int line, const std::string& word,
                const std::string& what, int low, int high) {
    int value = 0;
    // An overflow sets `error`, and the end test refuses a number with anything after it: "12px"
    // stops after two characters of four.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
        source.fail(line, what + " must be a number from " + std::to_string(low) + " to " +
                              std::to_string(high) + ", not \"" + word + "\"");
    return value;
}

} // namespace resgen

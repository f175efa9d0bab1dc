#pragma once
// A resource source file read as numbered lines, and the error every parser
// of these files reports with.
//
// Lines that begin with "//" (after blanks) are comments and are dropped; so
// is a trailing carriage return. Blank lines are kept as empty lines so that
// parsers can decide what they mean.

#include <stdexcept>
#include <string>
#include <vector>

namespace resgen {

// A fault in a source file: "<file>:<line>: <message>" in what().
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& message);
};

struct SourceLine {
    int number = 0;   // 1-based line number in the file
    std::string text; // without comment lines' text and without line end
};

class SourceText {
public:
    // Reads `path`; throws SourceError (line 0) when the file cannot be read.
    static SourceText Load(const std::string& path);
    // Splits `content` as if it had been read from a file named `name`.
    static SourceText FromString(const std::string& name, const std::string& content);

    const std::string& name() const { return m_name; }
    const std::vector<SourceLine>& lines() const { return m_lines; }

    // Throws SourceError for `line` of this file.
    [[noreturn]] void fail(int line, const std::string& message) const;

private:
    std::string m_name;
    std::vector<SourceLine> m_lines;
};

// The blank-separated words of `text`.
std::vector<std::string> SplitWords(const std::string& text);

// Parses a decimal number that must lie in [low, high]; throws through
// `source` with `what` naming the value otherwise.
int ParseNumber(const SourceText& source, int line, const std::string& word,
                const std::string& what, int low, int high);

} // namespace resgen

#pragma once
// The places of a JSON document's parts in its text, for messages that
// point at a line and column and for edits that change one value and leave
// every other byte as it stood. nlohmann's reader gives a byte position only
// for malformed text and silently settles repeated keys; these fill the
// gaps.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manifest {

// A 1-based line and column; the column counts bytes from the line's start.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The line and column of byte `offset` (clamped to the text) in `text`.
TextPosition PositionAt(std::string_view text, std::size_t offset);

struct JsonMember;

// One value of the document: its text is [begin, end). An object lists its
// members in the order they stand, an array its items.
struct JsonNode {
    enum class Kind { Object, Array, String, Other };
    Kind kind = Kind::Other;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<JsonMember> members;
    std::vector<JsonNode> items;

    // The member named `key`, or null.
    const JsonMember* Find(std::string_view key) const;
};

struct JsonMember {
    std::string key;          // decoded
    std::size_t keyBegin = 0; // the key's opening quote
    std::size_t keyEnd = 0;   // one past its closing quote
    JsonNode value;
};

// What is wrong with a document that nlohmann's reader has accepted.
struct LayoutProblem {
    std::size_t offset = 0;
    std::string message; // "key \"bitmap\" given twice"
};

// Where every value of `json` stands. `json` must be a document nlohmann's
// reader has accepted. A key that occurs twice in one object (compared after
// its escapes are decoded, so "a" and "\u0061" are one key), or a nesting
// deeper than kMaxJsonDepth, is a problem at its place.
inline constexpr int kMaxJsonDepth = 512;
bool ScanLayout(std::string_view json, JsonNode& root, LayoutProblem& problem);

// `json` with each escaped surrogate that is not half of a pair ("\ud800"
// alone) replaced by the escape of U+FFFD, which has the same length, so
// every other byte keeps its place. The offsets of the replaced escapes go
// to `replaced`.
std::string ReplaceLoneSurrogates(std::string_view json, std::vector<std::size_t>& replaced);

// `text` with control characters written as JSON escapes (\u0000), so that
// a key or path with a NUL or an escape sequence prints as written in the
// manifest instead of reaching the terminal raw.
std::string Printable(std::string_view text);

// `text` as a JSON string literal, quotes included (UTF-8 kept as it is;
// bytes that are not UTF-8 become U+FFFD).
std::string Quoted(std::string_view text);

} // namespace manifest

/*
 * Records where the values and keys of a JSON text begin and end, turns byte offsets into lines
 * and columns, and prepares text for messages and output. ScanLayout runs a scanner whose single
 * cursor moves forward while value() calls itself for nested members and items. The first problem
 * ends the walk at every level and leaves its offset in the caller's LayoutProblem.
 * ReplaceLoneSurrogates works on the raw text without a tree and keeps its length, so offsets
 * found in its result also hold for its input.
 */
#include "JsonText.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

namespace manifest {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A recursive walk over text that the JSON reader has accepted, so it only
// finds where things end; it never has to judge them.
class LayoutScanner {
public:
    LayoutScanner(std::string_view json, LayoutProblem& problem)
        : m_json(json), m_problem(problem) {}

    bool Document(JsonNode& root) {
        // A byte order mark, which the JSON reader passes over too.
        if (m_json.substr(0, 3) == "\xEF\xBB\xBF")
            m_at = 3;
        skipSpace();
        // The root counts as depth 1, and text after it is not looked at.
        return value(root, 1);
    }

private:
    void skipSpace() {
        while (m_at < m_json.size() && IsSpace(m_json[m_at]))
            ++m_at;
    }

    // The end of the string literal at m_at (one past its closing quote).
    std::size_t stringEnd(std::size_t start) const {
        std::size_t i = start + 1;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. That double step can pass the end of the text, hence the clamp below.
        while (i < m_json.size() && m_json[i] != '"')
            i += m_json[i] == '\\' ? 2 : 1;
        return std::min(i + 1, m_json.size());
    }

    bool fail(std::size_t offset, std::string message) {
        m_problem = {offset, std::move(message)};
        return false;
    }

    // Expects m_at on the value's first character and leaves it one past the last. On failure the
    // node is left partly filled, with `end` unset.
    bool value(JsonNode& node, int depth) {
        node.begin = m_at;
        const char c = m_at < m_json.size() ? m_json[m_at] : '\0';
        if (c == '{' || c == '[') {
            // Bounds the recursion, which uses stack for each level. With a limit of 512, the
            // 512th nested container passes and the 513th fails; plain values are not checked.
            if (depth > kMaxJsonDepth)
                return fail(m_at, "malformed JSON: nested more than " +
                                      std::to_string(kMaxJsonDepth) + " deep");
            node.kind = c == '{' ? JsonNode::Kind::Object : JsonNode::Kind::Array;
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            skipSpace();
            std::set<std::string> keys;
            while (m_at < m_json.size() && m_json[m_at] != close) {
                if (node.kind == JsonNode::Kind::Object) {
                    JsonMember member;
                    member.keyBegin = m_at;
                    const std::size_t keyEnd = stringEnd(m_at);
                    // Decoding the literal first makes keys compare by meaning, not by spelling.
                    member.key = nlohmann::json::parse(m_json.substr(m_at, keyEnd - m_at))
                                     .get<std::string>();
                    if (!keys.insert(member.key).second)
                        return fail(member.keyBegin, "key \"" + member.key + "\" given twice");
                    member.keyEnd = keyEnd;
                    m_at = keyEnd;
                    skipSpace();
                    ++m_at; // ':'
                    skipSpace();
                    if (!value(member.value, depth + 1))
                        return false;
                    node.members.push_back(std::move(member));
                } else {
                    JsonNode item;
                    if (!value(item, depth + 1))
                        return false;
                    node.items.push_back(std::move(item));
                }
                skipSpace();
                if (m_at < m_json.size() && m_json[m_at] == ',') {
                    ++m_at;
                    skipSpace();
                }
            }
            // Steps over the closing bracket, staying within the text if it ran out first.
            m_at = std::min(m_at + 1, m_json.size());
        } else if (c == '"') {
            node.kind = JsonNode::Kind::String;
            m_at = stringEnd(m_at);
        } else {
            // A number, true, false or null has no closing mark of its own, so it runs to the next
            // space, comma or bracket.
            node.kind = JsonNode::Kind::Other;
            while (m_at < m_json.size() && !IsSpace(m_json[m_at]) && m_json[m_at] != ',' &&
                   m_json[m_at] != '}' && m_json[m_at] != ']')
                ++m_at;
        }
        node.end = m_at;
        return true;
    }

    std::string_view m_json;
    LayoutProblem& m_problem;
    std::size_t m_at = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none.
long EscapedUnit(std::string_view json, std::size_t at) {
    // The length test comes first, so an offset at or past the end gives -1 instead of a read
    // outside the text.
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u')
        return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexDigit(json[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

} // namespace

const JsonMember* JsonNode::Find(std::string_view key) const {
    // ScanLayout refuses repeated keys, so in a tree it accepted the first match is the only one.
    // The pointer goes into `members` and lasts only while that vector is unchanged.
    for (const JsonMember& member : members)
        if (member.key == key)
            return &member;
    return nullptr;
}

TextPosition PositionAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    TextPosition position;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            lineStart = i + 1;
        }
    }
    position.column = offset - lineStart + 1;
    return position;
}

bool ScanLayout(std::string_view json, JsonNode& root, LayoutProblem& problem) {
    // Drops members left from an earlier scan, since value() only appends.
    root = JsonNode();
    return LayoutScanner(json, problem).Document(root);
}

std::string ReplaceLoneSurrogates(std::string_view json, std::vector<std::size_t>& replaced) {
    std::string result(json);
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        // Escaped quotes never get here, because the escape branch below skips them; a quote seen
        // here opens or closes a string.
        if (json[i] == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || json[i] != '\\')
            continue;
        const long unit = EscapedUnit(json, i);
        if (unit < 0) {
            ++i; // another escape: skip the escaped character
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high) {
            const long next = EscapedUnit(json, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 11; // a pair: both halves stay
                continue;
            }
        }
        if (high || low) {
            // Six bytes replace six, so `i` remains valid in both `json` and `result`.
            result.replace(i, 6, "\\ufffd");
            replaced.push_back(i);
        }
        // With the loop's own step this passes the six-byte escape.
        i += 5;
    }
    return result;
}

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
        // control characters; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string Quoted(std::string_view text) {
    // The default error handler would throw on bytes that are not UTF-8.
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace manifest

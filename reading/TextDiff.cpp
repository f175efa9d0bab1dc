/*
 * Compares two texts by splitting them into lines, filling a table of common subsequence lengths,
 * walking that table into an edit script and grouping the script's changes into hunks. The edits
 * hold line indices rather than text, so both line vectors must outlive the script. UnifiedDiff
 * checks the size before calling Script, because the table grows with the product of the line
 * counts.
 */
#include "TextDiff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace reading {

namespace {

constexpr std::size_t kContext = 3;
// Bounds the table in Script: at four bytes a cell it stays within 16 MB.
constexpr std::uint64_t kMaxPairs = 4'000'000;

// A final newline starts no further line, and one carriage return before a line end is dropped:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// One line of the edit script: ' ' kept, '-' removed, '+' added.
struct Edit {
    char op;
    // Both indices are set for every op. The one an op does not use holds the next unread line of
    // that side, which the hunk header needs when a hunk starts with this edit.
    std::size_t a; // line index in before (for ' ' and '-')
    std::size_t b; // line index in after (for ' ' and '+')
};

// The shortest edit script by the longest common subsequence.
std::vector<Edit> Script(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = a.size(), m = b.size();
    // Cell (i, j) is the longest common subsequence of a from line i and b from line j. The extra
    // row and column stay 0 for an exhausted side. Filling from the end lets the walk below run
    // forwards.
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
    std::vector<Edit> script;
    std::size_t i = 0, j = 0;
    // For x, y against x, z this keeps x, then finds 0 on both sides, and the tie gives -y before
    // +z. Testing j == m first keeps the lookup at j + 1 inside the row.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            script.push_back({' ', i++, j++});
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            script.push_back({'-', i++, j}); // removals first, as diff -u prints them
        } else {
            script.push_back({'+', i, j++});
        }
    }
    return script;
}

// `start` counts from 0, the output from 1: start 4 gives "5,2" for two lines, "5" for one and
// "4,0" for none.
std::string Range(std::size_t start, std::size_t count) {
    // diff -u names an empty range by the line before it.
    const std::size_t first = count == 0 ? start : start + 1;
    return std::to_string(first) + (count == 1 ? "" : "," + std::to_string(count));
}

} // namespace

std::string UnifiedDiff(const std::string& before, const std::string& after) {
    if (before == after)
        return {};
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    if (std::uint64_t(a.size() + 1) * (b.size() + 1) > kMaxPairs) {
        return "texts differ (" + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
               " lines, too many to compare line by line)\n";
    }
    const std::vector<Edit> script = Script(a, b);
    std::string out;
    std::size_t k = 0;
    while (k < script.size()) {
        if (script[k].op == ' ') {
            ++k;
            continue;
        }
        // A hunk: from kContext lines before this change to kContext after
        // the last change that lies within 2 * kContext of the one before.
        const std::size_t start = k >= kContext ? k - kContext : 0;
        std::size_t end = k;
        while (end < script.size()) {
            // `next` becomes the end of this run of changes and `gap` the end of the kept lines
            // after it. If `gap` reaches the script's end, no change follows.
            std::size_t next = end;
            while (next < script.size() && script[next].op != ' ')
                ++next;
            std::size_t gap = next;
            while (gap < script.size() && script[gap].op == ' ')
                ++gap;
            // Six kept lines between changes join them in one hunk. Seven split them, leaving one
            // line outside both contexts, so hunks never overlap.
            if (gap < script.size() && gap - next <= 2 * kContext) {
                end = gap;
                continue;
            }
            end = std::min(next + kContext, script.size());
            break;
        }
        std::size_t aCount = 0, bCount = 0;
        for (std::size_t e = start; e < end; ++e) {
            // Kept lines count on both sides, removals only in `before` and additions only in
            // `after`.
            aCount += script[e].op != '+';
            bCount += script[e].op != '-';
        }
        out += "@@ -" + Range(script[start].a, aCount) + " +" + Range(script[start].b, bCount) +
               " @@\n";
        for (std::size_t e = start; e < end; ++e) {
            const Edit& edit = script[e];
            out += edit.op;
            out += edit.op == '+' ? b[edit.b] : a[edit.a];
            out += '\n';
        }
        k = end;
    }
    return out;
}

} // namespace reading

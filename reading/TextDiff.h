#pragma once
// A unified diff of two texts, line by line, with three lines of context,
// as `diff -u` prints it (without the file header lines).

#include <string>

namespace reading {

// The hunks that turn `before` into `after`; "" when they are the same.
// Texts too long to compare line by line (more than about 4 million line
// pairs) give one line saying so.
std::string UnifiedDiff(const std::string& before, const std::string& after);

} // namespace reading

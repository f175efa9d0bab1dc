#pragma once
// The comparing commands of tessaly-style:
//   diff A B [--json] [--images DIR]: what differs between two styles (each
//     a style file or a manifest, compiled first): elements added, removed
//     or changed, a unified diff of each text, each effect's Info field by
//     field, and for pictures the header fields and the count of pixels
//     that differ. Exit 0 when the same, 1 when different, 2 on trouble,
//     as cmp and diff answer.
//   dump STYLE: one stable text form of a style for version control's
//     text conversion (git's textconv): every element with its size and
//     SHA-256, the texts line by line, each Info record in words, and each
//     picture's header.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Runs `args` when its first word is "diff" or "dump"; false (nothing done)
// otherwise. `status` gets the exit status.
bool RunCompareCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       int& status);

} // namespace tools

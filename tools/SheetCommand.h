#pragma once
// tessaly-style sheet STYLE|MANIFEST -o OUT.html: the whole skin on one
// self-contained page (every picture inline): the texts, the main bitmap at
// 1:1, the toolbar and menu pictures cut into numbered cells, the AVI clips'
// frames as film strips, each colour line as a named swatch, the fonts,
// metrics and settings as tables, and the twelve effects as animated GIFs
// rendered with the preview's own code.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Runs `args` when its first word is "sheet"; false (nothing done)
// otherwise. `status` gets the exit status: 0 written, 1 the page could not
// be made or written, 2 a usage error.
bool RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int& status);

} // namespace tools

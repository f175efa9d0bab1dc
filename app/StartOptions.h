#pragma once
// The program's command line, read before any window or display is opened:
// "--help" and "--version" answer on standard output and end the program,
// an unknown option is a usage error, and what is left names the file to
// open at start. Qt's own options (-platform, -display, -style, ...) are
// left for Qt.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct StartRequest {
    // Set when the program ends here: 0 after --help or --version, 2 after
    // a usage error (the message already written).
    std::optional<int> exitCode;
    // The FILE to open at start; empty for none.
    std::string file;
};

// Reads `args` (the command line without the program's name). Help and the
// version go to `out`, usage errors to `err`.
StartRequest ReadStartArguments(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err);

} // namespace app

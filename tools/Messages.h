#pragma once
// How tessaly-style prints what it has to say: every line starts with the
// program's name, and control characters of a path or a name (a line feed
// in a file name, an escape sequence) are shown escaped as \xNN, so that a
// message stays one line and cannot act on the terminal.

#include "reading/MessageText.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace tools {

// `text` with each control character (below 0x20, and 0x7F) as \xNN.
using reading::EscapedForMessage;

// Prints "tessaly-style: " and `message`, escaped, as one line.
void PrintMessage(std::ostream& err, std::string_view message);
// The same as a warning: "tessaly-style: warning: ...".
void PrintWarning(std::ostream& err, std::string_view message);

} // namespace tools

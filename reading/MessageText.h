#pragma once
// Texts as messages show them. Names and paths: a line feed in a file name
// or an escape sequence in an element's name is written as \xNN, so that a
// message stays one line and cannot act on a terminal (the batch compiler's
// messages, unpack's list of names NAMES.txt, the program's message boxes).
// The time of day of a build line (`compile --watch`) and of the program's
// "Write Again" status.

#include <string>
#include <string_view>

namespace reading {

// `text` with each control character (below 0x20, and 0x7F) as \xNN.
std::string EscapedForMessage(std::string_view text);

// The local time now as "HH:MM:SS".
std::string TimeOfDay();

} // namespace reading

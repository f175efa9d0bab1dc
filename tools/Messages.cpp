/*
 * Escapes only the caller's message, then writes prefix, message and line feed to the given
 * stream.
 */
#include "Messages.h"

#include <ostream>

namespace tools {

void PrintMessage(std::ostream& err, std::string_view message) {
    err << "tessaly-style: " << EscapedForMessage(message) << '\n';
}

void PrintWarning(std::ostream& err, std::string_view message) {
    err << "tessaly-style: warning: " << EscapedForMessage(message) << '\n';
}

} // namespace tools

#include "Messages.h"

#include <cstdio>
#include <ostream>

namespace tools {

std::string EscapedForMessage(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void PrintMessage(std::ostream& err, std::string_view message) {
    err << "tessaly-style: " << EscapedForMessage(message) << '\n';
}

void PrintWarning(std::ostream& err, std::string_view message) {
    err << "tessaly-style: warning: " << EscapedForMessage(message) << '\n';
}

} // namespace tools

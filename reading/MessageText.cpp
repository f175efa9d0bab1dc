/*
 * Makes control characters in a text visible and gives the local time of day for status lines.
 */
#include "MessageText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace reading {

std::string EscapedForMessage(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            // Four characters and the closing NUL: a line feed (0x0A) becomes \x0A.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string TimeOfDay() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The result is empty when the time cannot be converted.
    char text[16] = "";
    if (const std::tm* local = std::localtime(&now))
        std::strftime(text, sizeof text, "%H:%M:%S", local);
    return text;
}

} // namespace reading

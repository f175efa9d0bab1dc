#pragma once
// The ANSI code page of the style file, Windows-1252, to and from Unicode.
//
// The program's 8-bit texts are in the system's encoding, UTF-8 here. The
// texts that a style file stores as single bytes (Description, Creator) are
// converted to Windows-1252 on the way in; file paths are never converted.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 bytes of the UTF-8 text `text`. A character that Windows-1252
// cannot hold, and every malformed UTF-8 sequence, becomes one '?'; `lossy`
// (when given) is set to whether that happened, so the caller can tell.
std::string Utf8ToWindows1252(std::string_view text, bool* lossy = nullptr);

// UTF-8 text of Windows-1252 bytes. Every byte maps to one character; the five
// bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same number, so that they survive a round trip.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 of a text in the system's encoding (UTF-8); each malformed sequence
// becomes one U+FFFD.
std::u16string SystemToUtf16(std::string_view text);

// The system's encoding (UTF-8) of a UTF-16 text; half a surrogate pair
// becomes U+FFFD.
std::string Utf16ToSystem(std::u16string_view text);

// The number of UTF-16 units of the UTF-8 text `text`.
std::size_t Utf16Length(std::string_view text);

} // namespace platform

#pragma once
// What the data exchange asks of the back end's controls and texts.
//
// A typing limit never cuts text the program puts there: typing and pasting
// that would make the text longer than the limit are refused, setting the
// text is not.

#include <string>

namespace platform {

class CDialog;

// Limits typing into edit `id` of `dialog` to `limit` characters (anything
// but an edit is ignored); a limit of 0 or less removes it.
void LimitTyping(CDialog& dialog, int id, int limit);

// Whether `text` begins with `prefix`, without regard to case.
bool BeginsWithNoCase(const std::string& text, const std::string& prefix);

} // namespace platform

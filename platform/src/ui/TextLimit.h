#pragma once
// A typing limit for an edit that, unlike QLineEdit::setMaxLength, never
// cuts text the program puts there: typing and pasting that would make the
// text longer than the limit are refused, setText is not.

class QWidget;

namespace platform {

// Limits typing into `edit` (a QLineEdit; anything else is ignored) to
// `limit` characters; a limit of 0 or less removes it.
void LimitTyping(QWidget* edit, int limit);

} // namespace platform

#pragma once
// Where a secondary window appears: centred over the window of its owner.

class QWidget;

namespace platform {

// Sizes the top-level `window` for its content and centres it over the
// window of `owner` (their client areas share a centre), before it is
// shown; the desktop keeps that place. Nothing happens without a visible
// owner.
void CentreOverOwner(QWidget& window, QWidget* owner);

} // namespace platform

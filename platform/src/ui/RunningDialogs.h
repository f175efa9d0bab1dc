#pragma once
// The stack of dialogs whose modal runs are under way, topmost last.

namespace platform {

class CDialog;

namespace detail {

void PushRunning(CDialog* dialog);
void PopRunning(CDialog* dialog);
CDialog* TopRunning();

} // namespace detail
} // namespace platform

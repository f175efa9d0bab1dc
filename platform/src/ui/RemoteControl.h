#pragma once
// A hook for the smoke test of the real program. When the environment
// variable TESSALY_REMOTE_CONTROL is set, the first dialog that runs prints
// "shown" on standard output once its window is exposed on the screen, and
// each line "escape" read from standard input then presses Escape in it,
// delivered to the focused control as a key from the keyboard would be.
// Without the variable nothing happens.

class QWidget;

namespace platform {

void AttachRemoteControl(QWidget* window);

} // namespace platform

#pragma once
// What the back end needs before a dialog test makes a window: on Qt the
// QApplication, made on first use and kept for the whole test program; on
// Win32 nothing.

namespace testsupport {

void EnsureApp();

} // namespace testsupport

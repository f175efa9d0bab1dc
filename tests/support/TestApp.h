#pragma once
// The QApplication of a widget test, made on first use and kept for the
// whole test program.

namespace testsupport {

void EnsureApp();

} // namespace testsupport

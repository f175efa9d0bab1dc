#include "support/TestApp.h"

namespace testsupport {

// The Win32 back end needs no application object: its windows belong to the
// thread that creates them.
void EnsureApp() {}

void UseSettingsFolder(const std::string&) {}

} // namespace testsupport

#include "support/TestApp.h"

#include <cstdlib>

namespace testsupport {

// The Win32 back end needs no application object: its windows belong to the
// thread that creates them.
void EnsureApp() {}

void UseSettingsFolder(const std::string&) {}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

} // namespace testsupport

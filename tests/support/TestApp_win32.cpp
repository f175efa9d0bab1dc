#include "support/TestApp.h"

#include <cstdlib>
#include <windows.h>

namespace testsupport {

// The Win32 back end needs no application object: its windows belong to the
// thread that creates them.
void EnsureApp() {}

// The settings live in the test run's own registry (the build's wine
// prefix); a test that asks for settings of its own starts with none of the
// program's keys, as a fresh folder does on Qt.
void UseSettingsFolder(const std::string&) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Corvane\\Tessaly");
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

} // namespace testsupport

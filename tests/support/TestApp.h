#pragma once
// What the back end needs before a dialog test makes a window: on Qt the
// QApplication, made on first use and kept for the whole test program; on
// Win32 nothing.

#include <optional>
#include <string>

namespace testsupport {

void EnsureApp();

// Points the program's settings at a folder of the test's own, so that what
// a test stores reaches neither the user's settings nor another test's: on
// Qt the configuration folder (XDG_CONFIG_HOME and QSettings' user path); on
// Win32 the program's key of the test run's own registry is removed, so the
// test starts with no settings.
void UseSettingsFolder(const std::string& folder);

// Sets the test process's environment variable `name` to `value`, or
// removes it for nullopt.
void SetVariable(const std::string& name, const std::optional<std::string>& value);

} // namespace testsupport

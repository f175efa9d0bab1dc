#include "support/TestApp.h"

#include <QApplication>
#include <QSettings>
#include <cstdlib>

namespace testsupport {

void EnsureApp() {
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "tessaly-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends
    QApplication::setQuitOnLastWindowClosed(false);
}

void UseSettingsFolder(const std::string& folder) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // QSettings takes the user folder once per process; tell it anew.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace testsupport

#include "support/TestApp.h"

#include <QApplication>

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

} // namespace testsupport

// Tessaly: the Corvane Style File Compiler.
#include "app/CTessalyApp.h"

#include <QApplication>

// The one application object, constructed before main runs.
CTessalyApp theApp;

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    return platform::RunApplication(theApp);
}

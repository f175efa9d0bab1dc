// Tessaly: the Corvane Style File Compiler.
#include "app/CTessalyApp.h"

// The one application object, constructed before main runs.
CTessalyApp theApp;

int main(int argc, char* argv[]) {
    return platform::RunApplication(argc, argv, theApp);
}

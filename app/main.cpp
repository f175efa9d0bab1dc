// Tessaly: the Corvane Style File Compiler.
#include "app/CTessalyApp.h"
#include "app/StartOptions.h"

#include <iostream>

// The one application object, constructed before main runs.
CTessalyApp theApp;

int main(int argc, char* argv[]) {
    // Read before Qt starts, so --help and --version need no display.
    const app::StartRequest request =
        app::ReadStartArguments({argv + std::min(argc, 1), argv + argc}, std::cout, std::cerr);
    if (request.exitCode)
        return *request.exitCode;
    theApp.m_strStartFile = request.file;
    return platform::RunApplication(argc, argv, theApp);
}

// Tessaly: the Corvane Style File Compiler.
#include "app/CTessalyApp.h"
#include "app/StartOptions.h"
#include "platform/ProgramStart.h"

#include <iostream>
#include <sstream>

// The one application object, constructed before main runs.
CTessalyApp theApp;

int main(int argc, char* argv[]) {
    // Read before the window system starts, so --help and --version need no
    // display. A windowed program on Windows has no console of its own: what
    // they print goes to the caller's.
    std::ostringstream out, err;
    const app::StartRequest request =
        app::ReadStartArguments(platform::ProgramArguments(argc, argv), out, err);
    if (!out.str().empty() || !err.str().empty()) {
        platform::UseCallerConsole();
        std::cout << out.str() << std::flush;
        std::cerr << err.str() << std::flush;
    }
    if (request.exitCode)
        return *request.exitCode;
    theApp.m_strStartFile = request.file;
    return platform::RunApplication(argc, argv, theApp);
}

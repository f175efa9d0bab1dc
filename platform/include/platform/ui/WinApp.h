#pragma once
// CWinApp: the application object. Exactly one is constructed as a static
// object before main; RunApplication calls its InitInstance once the
// QApplication exists and runs the event loop only when InitInstance returns
// TRUE (a dialog-based program returns FALSE after its main dialog closed,
// and the process ends).

#include "platform/Types.h"

#include <string>
#include <vector>

namespace platform {

class CDialog;

class CWinApp {
public:
    // `appName` null: the application is named after the executable.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // Runs the event loop; the exit code.
    virtual int Run();
    // Called as the application ends; returns the exit code.
    virtual int ExitInstance();

    // Hosting embedded controls needs nothing here; kept so start-up reads
    // as it does on every desktop.
    void EnableControlContainer();
    // Dialog controls look as the desktop style draws them; always TRUE.
    BOOL Enable3dControls();

    // The application's name: the one given, else AppName().
    std::string Name() const;

    // The window that stands for the application while it runs.
    CDialog* m_pMainWnd = nullptr;

private:
    std::string m_name;
};

// The arguments the program was started with, without the program's own
// name (system encoding).
std::vector<std::string> CommandLineArguments();

// The application object (the last one constructed), or null.
CWinApp* GetApp();

// Runs `app` in an existing QApplication: InitInstance, then Run when it
// returned TRUE, then ExitInstance. Returns the exit code.
int RunApplication(CWinApp& app);

// The program's entry: creates the QApplication from the command line and
// runs `app` in it.
int RunApplication(int argc, char* argv[], CWinApp& app);

} // namespace platform

#pragma once
// CWinApp: the application object. Exactly one is constructed as a static
// object before main; RunApplication calls its InitInstance once the
// QApplication exists and runs the event loop only when InitInstance returns
// TRUE (a dialog-based program returns FALSE after its main dialog closed,
// and the process ends).

#include "platform/Types.h"

namespace platform {

class CDialog;

class CWinApp {
public:
    CWinApp() = default;
    virtual ~CWinApp() = default;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // Runs the event loop; the exit code.
    virtual int Run();

    // Hosting embedded controls needs nothing here; kept so start-up reads
    // as it does on every desktop.
    void EnableControlContainer();
    // Dialog controls look as the desktop style draws them; always TRUE.
    BOOL Enable3dControls();

    // The window that stands for the application while it runs.
    CDialog* m_pMainWnd = nullptr;
};

// Runs `app` in an existing QApplication: InitInstance, then Run when it
// returned TRUE. Returns the exit code (0 when InitInstance returned FALSE).
int RunApplication(CWinApp& app);

// The program's entry: creates the QApplication from the command line and
// runs `app` in it.
int RunApplication(int argc, char* argv[], CWinApp& app);

} // namespace platform

#include "platform/ui/WinApp.h"

#include <QApplication>

namespace platform {

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    return QApplication::exec();
}

void CWinApp::EnableControlContainer() {}

BOOL CWinApp::Enable3dControls() {
    return TRUE;
}

int RunApplication(CWinApp& app) {
    // Dialogs end their own modal runs; closing one must not end the
    // application behind the program's back.
    QApplication::setQuitOnLastWindowClosed(false);
    if (app.InitInstance())
        return app.Run();
    return 0;
}

int RunApplication(int argc, char* argv[], CWinApp& app) {
    QApplication qt(argc, argv);
    return RunApplication(app);
}

} // namespace platform

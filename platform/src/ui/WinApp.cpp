#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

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

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.push_back(QFile::encodeName(all[i]).toStdString());
    return args;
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

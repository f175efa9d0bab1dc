#include "platform/ui/WinApp.h"

#include "platform/ui/UiHost.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

namespace platform {

namespace {

CWinApp*& theApp() {
    static CWinApp* app = nullptr;
    return app;
}

} // namespace

CWinApp::CWinApp(const char* appName) : m_name(appName != nullptr ? appName : "") {
    theApp() = this;
}

CWinApp::~CWinApp() {
    if (theApp() == this)
        theApp() = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    return QApplication::exec();
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::EnableControlContainer() {}

BOOL CWinApp::Enable3dControls() {
    return TRUE;
}

std::string CWinApp::Name() const {
    return m_name.empty() ? AppName() : m_name;
}

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.push_back(QFile::encodeName(all[i]).toStdString());
    return args;
}

CWinApp* GetApp() {
    return theApp();
}

int RunApplication(CWinApp& app) {
    // Dialogs end their own modal runs; closing one must not end the
    // application behind the program's back.
    QApplication::setQuitOnLastWindowClosed(false);
    if (app.InitInstance())
        return app.Run();
    return app.ExitInstance();
}

int RunApplication(int argc, char* argv[], CWinApp& app) {
    QApplication qt(argc, argv);
    return RunApplication(app);
}

} // namespace platform

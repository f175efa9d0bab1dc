#include "app/CTessalyApp.h"

#include "app/CTessalyDlg.h"
#include "effects/SharedPictures.h"

CTessalyApp::CTessalyApp() = default;

platform::BOOL CTessalyApp::InitInstance() {
    EnableControlContainer();
    Enable3dControls();

    effects::LoadSharedPictures();

    CTessalyDlg dlg;
    // "tessaly FILE" opens a project or a style file at start.
    const std::vector<std::string> args = platform::CommandLineArguments();
    if (!args.empty())
        dlg.m_strStartFile = args.front();
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

#include "app/CTessalyApp.h"

#include "app/CTessalyDlg.h"
#include "effects/SharedPictures.h"

CTessalyApp::CTessalyApp() : CWinApp(nullptr) {}

platform::BOOL CTessalyApp::InitInstance() {
    EnableControlContainer();
    Enable3dControls();

    effects::LoadSharedPictures();

    CTessalyDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CTessalyApp::OnHelp() {}

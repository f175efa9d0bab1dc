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
    dlg.m_strStartFile = m_strStartFile;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

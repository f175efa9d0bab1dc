#include "app/CTessalyApp.h"

#include "app/CTessalyDlg.h"
#include "effects/CellPictures.h"
#include "effects/EffectTable.h"
#include "platform/Resources.h"

namespace {

// The handle of bitmap resource `id` as the program stores it; null when
// the resource is missing.
platform::HGLOBAL loadBitmap(platform::DWORD id) {
    return platform::LoadResource(platform::FindResource(platform::RT_BITMAP, id & 0xFFFF));
}

} // namespace

CTessalyApp::CTessalyApp() : CWinApp(nullptr) {}

platform::BOOL CTessalyApp::InitInstance() {
    EnableControlContainer();
    Enable3dControls();

    effects::g_hCellLit = loadBitmap(132);
    effects::g_hCellUnlit = loadBitmap(133);
    effects::g_hCellTrail = loadBitmap(131);
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        effects::EffectTable.previewDib[i] = loadBitmap(effects::EffectTable.previewBitmapId[i]);

    CTessalyDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CTessalyApp::OnHelp() {}

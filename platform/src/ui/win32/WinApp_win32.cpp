// The application object on the window manager: the common controls and OLE
// (which the file dialogs need) are set up before InitInstance, and Run is a
// plain message loop. The application's name is the executable's.

// clang-format off: the layer's headers before <windows.h>, which makes
// macros of the names WindowDefs.h declares.
#include "platform/FilePath.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WinApp.h"

#include "WindowsApi.h"
#include <ole2.h>

#include <filesystem>
#include <string>
// clang-format on

namespace platform {

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

void CWinApp::EnableControlContainer() {}

BOOL CWinApp::Enable3dControls() {
    return TRUE;
}

int RunApplication(CWinApp& app) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const bool ole = SUCCEEDED(OleInitialize(nullptr));
    const int code = app.InitInstance() ? app.Run() : 0;
    if (ole)
        OleUninitialize();
    return code;
}

int RunApplication(int, char*[], CWinApp& app) {
    return RunApplication(app);
}

std::string AppName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (got == 0)
            return {};
        if (got < path.size()) {
            path.resize(got);
            break;
        }
        path.resize(path.size() * 2);
    }
    return Utf8Path(std::filesystem::path(path).stem());
}

} // namespace platform

#pragma once
// The application object: loads the pictures every dialog shares and runs
// the main compiler dialog as the program's only main window.

#include "platform/ui/WinApp.h"

#include <string>

class CTessalyApp : public platform::CWinApp {
public:
    CTessalyApp();

    // Loads the cell pictures and the built-in effect pictures, runs the main
    // dialog modally and returns FALSE once it has closed, so the
    // application ends.
    platform::BOOL InitInstance() override;

    // The file the command line names (main reads it), opened once the dialog is shown;
    // empty for none.
    std::string m_strStartFile;
};

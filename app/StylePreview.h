#pragma once
// "Preview Style...": the style as the dialog would write it now, shown as
// its sheet (the whole skin on one page) in the desktop's web browser. The
// fields and effects are compiled, under the same progress window and with
// the same questions and messages as "Write Style File", into a folder of
// the program's own, where the page stays while the program runs (the
// browser reads it after the command returns); the folder goes when the
// program ends.

#include "reading/StyleSnapshot.h"

#include <string>

class CTessalyDlg;

namespace app {

class StylePreview {
public:
    explicit StylePreview(CTessalyDlg& dlg);

    // The button: exchange, compile, make the sheet, open it. A refused
    // field, a cancelled compile or a declined question ends it quietly; a
    // failure is told in a message box. Gives the page's path, or "".
    std::string OnPreviewStyle();

private:
    CTessalyDlg& m_dlg;
    reading::ScratchFolder m_pages;
    bool m_created = false;
};

} // namespace app

/*
 * Turns the dialog's current contents into one HTML page and hands it to the desktop to show. The
 * data goes by way of the disk: the fields are compiled into a style file, which is read back as a
 * snapshot and made into the sheet. Each step runs only when the one before it succeeded.
 */
#include "StylePreview.h"

#include "CTessalyDlg.h"
#include "CompileFromDialog.h"
#include "effects/EffectTable.h"
#include "reading/StyleSheet.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <fstream>

namespace app {

namespace {

// Tells `what` failed (with the reason below) in the application's box.
std::string Failed(const std::string& what, const std::string& reason) {
    platform::AppMessageBox(what, platform::MB_OK | platform::MB_ICONEXCLAMATION, reason);
    return "";
}

// A page name for the project: its file name without the extension.
std::string PageName(const std::string& projectName) {
    const std::size_t dot = projectName.rfind('.');
    // blue.json gives blue; a name whose only dot comes first, such as .json, is kept whole
    // instead of becoming empty.
    std::string name =
        dot == std::string::npos || dot == 0 ? projectName : projectName.substr(0, dot);
    for (char& c : name) {
        // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed, and
        // would become underscores.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return name.empty() ? "style" : name;
}

} // namespace

StylePreview::StylePreview(CTessalyDlg& dlg) : m_dlg(dlg) {}

std::string StylePreview::OnPreviewStyle() {
    if (!m_dlg.UpdateData(TRUE))
        return "";
    const stylefile::StyleFields fields = StyleFieldsOf(m_dlg);
    if (!ConfirmLossyTexts(m_dlg, fields))
        return "";
    std::string error;
    // Later previews use the same folder. After a failed try m_created stays false, so the next
    // preview tries again.
    if (!m_created && !(m_created = m_pages.Create(error)))
        return Failed("The style cannot be previewed.", error);

    const std::string stylePath = m_pages.File("preview.style");
    const stylefile::CompileResult result =
        CompileWithProgress(m_dlg, fields, effects::EffectTableRows(), stylePath);
    if (result.Cancelled())
        return "";
    if (result.outcome != stylefile::CompileOutcome::Success) {
        ShowCompileOutcome(m_dlg, result, stylePath);
        return "";
    }
    reading::StyleSnapshot style;
    reading::StyleSheet sheet;
    if (!reading::LoadSnapshot(stylePath, style, error) ||
        !reading::MakeStyleSheet(style, sheet, error))
        return Failed("The style cannot be previewed.", error);
    const std::string page = m_pages.File(PageName(m_dlg.CurrentProject().Name()) + ".html");
    std::ofstream out(page, std::ios::binary | std::ios::trunc);
    out << sheet.html;
    // Closing flushes what is still buffered, so the test below also sees a failed last write, and
    // the page is complete before it is opened.
    out.close();
    if (!out)
        return Failed("The style's page cannot be written.", page);
    if (!platform::Host().OpenDocument(page))
        return Failed("No program was found to show the style's page.", page);
    return page;
}

} // namespace app

#include "app/WriteAgain.h"

#include "app/CTessalyDlg.h"
#include "app/CompileFromDialog.h"
#include "effects/EffectTable.h"
#include "manifest/ManifestInputs.h"
#include "manifest/StyleManifest.h"
#include "platform/FilePath.h"
#include "platform/ui/UiHost.h"
#include "reading/MessageText.h"

#include <filesystem>

namespace app {

std::string ChangedFiles(const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths)
        names +=
            (names.empty() ? "" : ", ") + platform::Utf8Path(platform::NativePath(path).filename());
    return names + " changed";
}

WriteAgain::WriteAgain(CTessalyDlg& dlg) : m_dlg(dlg) {}

void WriteAgain::Write(const stylefile::StyleFields& fields, const std::string& path,
                       const std::string& why) {
    // No write starts inside another: the progress window and a failure's
    // message box let timers run.
    m_writing = true;
    m_dlg.SetDlgItemText(CTessalyDlg::IDC_STATUS, "");
    const stylefile::CompileResult result =
        CompileWithProgress(m_dlg, fields, effects::EffectTableRows(), path);
    // A cancelled run left everything as it was; there is nothing to tell.
    const std::string status = result.Cancelled() ? "" : ShowCompileOutcome(m_dlg, result, path);
    m_writing = false;
    if (status.empty())
        return;
    m_lastPath = path;
    m_dlg.SetDlgItemText(CTessalyDlg::IDC_STATUS,
                         status + " at " + reading::TimeOfDay() + (why.empty() ? "" : ": " + why));
    updateWatch();
}

void WriteAgain::OnWriteAgain() {
    if (m_writing)
        return;
    if (m_lastPath.empty()) {
        m_dlg.OnOK();
        return;
    }
    writeAgain("written again");
}

void WriteAgain::writeAgain(const std::string& why) {
    // As "Write Style File": a refused field stops it, and characters the
    // style file cannot store are asked about.
    if (!m_dlg.UpdateData(TRUE))
        return;
    const stylefile::StyleFields fields = StyleFieldsOf(m_dlg);
    if (!ConfirmLossyTexts(m_dlg, fields))
        return;
    Write(fields, m_lastPath, why);
}

void WriteAgain::OnWriteOnChange() {
    updateWatch();
}

bool WriteAgain::watching() const {
    return !m_lastPath.empty() && m_dlg.IsDlgButtonChecked(CTessalyDlg::IDC_WRITE_ON_CHANGE) != 0;
}

std::vector<std::string> WriteAgain::namedFiles() const {
    return manifest::StyleInputs(manifest::StyleManifest::FromEffectTable(StyleFieldsShown(m_dlg)), "");
}

void WriteAgain::updateWatch() {
    if (!watching()) {
        m_watch.Stop();
        return;
    }
    std::vector<std::string> files = namedFiles();
    if (!m_watch.Watching() || files != m_watch.Paths())
        m_watch.Watch(m_dlg, files);
}

void WriteAgain::OnTimer() {
    // The fields or the effects may name other files by now.
    updateWatch();
    // While a write runs or another window is open above the dialog (the
    // effect editor, a message box), changes wait for the next tick.
    if (!m_watch.Watching() || m_writing || platform::ActiveWindow() != m_dlg.Window())
        return;
    const std::vector<std::string> changed = m_watch.OnTick();
    if (!changed.empty())
        writeAgain(ChangedFiles(changed));
}

void WriteAgain::Forget() {
    m_lastPath.clear();
    m_watch.Stop();
}

} // namespace app

/*
 * Runs the project commands of the main dialog and keeps its title in step. currentState gathers
 * the edits and the effect table into a manifest, and applyState puts a manifest back into both;
 * m_project holds the saved state they are compared with. Open and Recent pass through
 * ConfirmDiscard before the dialog's content is replaced, while OpenFile itself leaves that
 * question to its caller. Start has to run once the dialog's controls exist, since it reads them.
 */
#include "app/ProjectCommands.h"

#include "app/CTessalyDlg.h"
#include "app/CompileFromDialog.h"
#include "app/StyleUnpack.h"
#include "platform/FilePath.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <filesystem>

namespace app {

using namespace platform;

ProjectCommands::ProjectCommands(CTessalyDlg& dlg) : m_dlg(dlg) {}

void ProjectCommands::Start() {
    m_project.Reset(currentState());
    UpdateTitle();
}

void ProjectCommands::Open() {
    if (!ConfirmDiscard())
        return;
    FileDialogRequest request;
    request.owner = m_dlg.Window();
    request.title = "Open Project";
    request.filter = kProjectFilter;
    request.initialDir = platform::FolderOfPath(m_project.Path());
    if (const std::optional<std::string> path = Host().GetOpenFileName(request))
        OpenFile(*path);
}

void ProjectCommands::Save() {
    if (m_project.Path().empty())
        SaveAs();
    else
        saveTo(m_project.Path());
}

void ProjectCommands::SaveAs() {
    FileDialogRequest request;
    request.owner = m_dlg.Window();
    request.title = "Save Project";
    request.filter = kProjectSaveFilter;
    request.defaultExt = kProjectExtension;
    request.overwritePrompt = true;
    request.initialDir = platform::FolderOfPath(m_project.Path());
    request.initialFile = m_project.Path().empty() ? std::string() : m_project.Name();
    if (const std::optional<std::string> path = AskSaveFileName(request))
        saveTo(*path);
}

void ProjectCommands::Recent() {
    const std::vector<std::string> recent = Project::Recent();
    std::vector<MenuItem> items;
    // Menu ids start at 1 because 0 means that nothing was chosen. The ampersand makes the number
    // a key, as in "&1 /a/b.json".
    for (std::size_t i = 0; i < recent.size(); ++i)
        items.push_back({false, UINT(i + 1), "&" + std::to_string(i + 1) + " " + recent[i], true});
    if (items.empty())
        items.push_back({false, 0, "No recent projects", false});
    const UINT chosen = m_dlg.TrackPopupMenuBelow(CTessalyDlg::IDC_RECENT, items);
    // ConfirmDiscard comes last, so the user is asked about changes only after a real choice.
    if (chosen == 0 || chosen > recent.size() || !ConfirmDiscard())
        return;
    const std::string path = recent[chosen - 1];
    std::error_code error;
    // A project that merely failed to open or was declined stays listed while its file still
    // exists.
    if (!OpenFile(path) && !std::filesystem::exists(platform::NativePath(path), error))
        Project::Forget(path);
}

bool ProjectCommands::OpenFile(const std::string& path) {
    if (IsStyleFile(path))
        return openStyle(path);
    manifest::StyleManifest manifest;
    std::string error;
    if (!m_project.Open(path, manifest, error)) {
        AppMessageBox("Couldn't open " + path, MB_OK, error);
        return false;
    }
    // m_project has already adopted the manifest, so the dialog must show it before UpdateTitle
    // compares the two; otherwise the title could show an asterisk.
    applyState(manifest);
    m_dlg.SetDlgItemText(CTessalyDlg::IDC_STATUS, "");
    m_dlg.m_writeAgain.Forget();
    UpdateTitle();
    return true;
}

bool ProjectCommands::openStyle(const std::string& path) {
    const UnpackFolder target = UnpackFolderFor(path);
    const std::string& folder = target.folder;
    if (AppMessageBox(OpenStyleQuestion(path, target), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // With target.earlier set, the manifest in the folder is opened as it stands and nothing is
    // unpacked over it.
    if (target.earlier)
        return OpenFile(UnpackedManifestPath(path, folder));
    std::string manifest;
    std::string error;
    if (!UnpackStyleFile(path, folder, manifest, error)) {
        AppMessageBox("Couldn't open " + path, MB_OK, error);
        return false;
    }
    return OpenFile(manifest);
}

bool ProjectCommands::IsModified() const {
    return m_project.IsChanged(currentState());
}

manifest::StyleManifest ProjectCommands::currentState() const {
    return manifest::StyleManifest::FromEffectTable(StyleFieldsShown(m_dlg));
}

void ProjectCommands::applyState(const manifest::StyleManifest& manifest) {
    manifest.ApplyToEffectTable();
    ShowStyleFields(m_dlg, manifest.fields);
}

bool ProjectCommands::saveTo(const std::string& path) {
    std::string error;
    if (!m_project.Save(path, currentState(), error)) {
        AppMessageBox("Couldn't save the project", MB_OK, error);
        return false;
    }
    UpdateTitle();
    return true;
}

bool ProjectCommands::ConfirmDiscard() {
    if (!IsModified())
        return true;
    switch (AppMessageBox("Save changes?", MB_SAVEDISCARDCANCEL)) {
    case IDYES:
        Save();
        // Save may have failed or been cancelled in its file dialog. Checking again lets the
        // caller go on only when the changes really reached a file.
        return !IsModified();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void ProjectCommands::UpdateTitle() {
    // Starts from the template's caption, not the window's present title, so repeated updates do
    // not pile up names.
    if (const DialogTemplate* dialog = m_dlg.Template())
        m_dlg.SetWindowText(m_project.Title(dialog->caption, IsModified()));
}

} // namespace app

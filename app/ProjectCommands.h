#pragma once
// The main dialog's project commands: open a project or a style file, save,
// save under a new name, the recent list, the question before changes are
// lost and the caption that shows the project and its unsaved mark. They act
// on the dialog's edits and the effect table; the dialog's handlers call
// them.

#include "app/Project.h"

#include <string>

class CTessalyDlg;

namespace app {

class ProjectCommands {
public:
    explicit ProjectCommands(CTessalyDlg& dlg);

    // Once the window is made: what it shows is the saved state of a new
    // project.
    void Start();

    // "Open..." (Ctrl+O): after ConfirmDiscard, the open dialog.
    void Open();
    // "Save" (Ctrl+S): into the project's file, or as SaveAs for a new one.
    void Save();
    // "Save As..." (Ctrl+Shift+S): asks where.
    void SaveAs();
    // "Recent...": the recent projects in a popup menu below the button.
    void Recent();

    // Opens `path`, a project or a style file (unpacked, after the user
    // confirms the folder, into one named after it beside it, whose
    // manifest becomes the project). A file that cannot be opened is told
    // with its reason and the dialog keeps what it held. True when opened.
    bool OpenFile(const std::string& path);

    // Before the dialog's state is replaced or the program ends: with
    // changes, "Save changes?" (Save, Discard, Cancel). False when the user
    // chose to keep it (Cancel, or a save that failed or was cancelled).
    bool ConfirmDiscard();

    // Whether the edits or the effect table differ from the last open or
    // save.
    bool IsModified() const;
    // Shows the project's name and mark in the caption.
    void UpdateTitle();

    const Project& Current() const { return m_project; }

private:
    bool openStyle(const std::string& path);
    bool saveTo(const std::string& path);
    // The fields as the edits show them and the effect table.
    manifest::StyleManifest currentState() const;
    void applyState(const manifest::StyleManifest& manifest);

    CTessalyDlg& m_dlg;
    Project m_project;
};

} // namespace app

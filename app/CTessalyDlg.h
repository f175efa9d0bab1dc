#pragma once
// The main compiler dialog (template IDD_TESSALY_DIALOG): the style's description, author
// and (unused) password and the paths of its ten component files, each with
// a "..." browse button and a Help button. "Write Style File" runs OnOK,
// "Advanced..." the effect list; the system menu carries the About entry.

#include "app/ProjectCommands.h"
#include "app/StylePreview.h"
#include "app/WriteAgain.h"
#include "platform/ui/BrowseEdit.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icon.h"
#include "res/ResourceIds.h"
#include "stylefile/StyleLayout.h"

#include <array>
#include <string>
#include <vector>

class CTessalyDlg : public platform::CDialog {
public:
    enum { IDD = res::IDD_TESSALY_DIALOG };

    // Control ids of the template.
    using enum res::main_dlg::Control;

    // The system-menu command of the About entry; the low four bits are
    // the system's, so 0x0010 to 0x001F all open the About box.
    static constexpr platform::UINT IDM_ABOUTBOX = 0x0010;

    explicit CTessalyDlg(platform::CDialog* pParent = nullptr);

    // What the fields held at the last data exchange (UTF-8): the style's
    // texts and paths, one per row of stylefile::kStyleComponents, and the
    // password, which is stored nowhere.
    stylefile::StyleFields m_fields;
    std::string m_strPassword;
    // The browse edits of the ten path fields, in the order they are
    // attached (StyleComponent::browseOrder 1 to 10).
    std::array<platform::BrowseEdit, stylefile::kPathComponentCount> m_browseEdits;
    platform::HICON m_hIcon;

    // A project or style file to open once the window is up (the command
    // line's FILE); empty for none.
    std::string m_strStartFile;

    void DoDataExchange(platform::DataExchange& dx) override;
    platform::BOOL OnInitDialog() override;
    // "Write Style File": the saving exchange (a refused field ends it), the
    // save dialog (its folder remembered in the settings), the compile of the
    // fields and the effect table into the chosen file, and a message box for
    // a failure. The dialog stays open after every outcome.
    void OnOK() override;

    // Escape, "Cancel" and the close box: with changes since the last open
    // or save, "Save changes?" (Save, Discard, Cancel) first; without, the
    // dialog ends at once.
    void OnCancel() override;
    // "Write Again" (Ctrl+R) and "Write again when a file changes": see
    // app::WriteAgain.
    void OnWriteAgain();
    // "Preview Style...": the style's sheet in the desktop's browser.
    void OnPreviewStyle();
    void OnWriteOnChange();
    void OnTimer(platform::UINT nIDEvent) override;
    void OnDropFiles(int controlId, const std::vector<std::string>& paths) override;

    // The project: "Open..." (Ctrl+O) opens a project or a style file,
    // "Save" (Ctrl+S) saves it (asking where for a new one), "Save As..."
    // (Ctrl+Shift+S) asks where, "Recent..." offers the last ones opened.
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    void OnRecent();
    // Opens `path`, a project or a style file (unpacked, after the user
    // confirms the folder, into one named after it beside it, whose
    // manifest becomes the project); a file that cannot be opened
    // is told with its reason and the dialog keeps what it held. True when
    // it was opened.
    bool OpenFile(const std::string& path);
    // Whether fields or effects differ from the last open or save.
    bool IsModified() const;
    const app::Project& CurrentProject() const { return m_projectCommands.Current(); }

    void OnSysCommand(platform::UINT nID, platform::LONG lParam) override;
    void OnPaint() override;
    // The picture shown while the minimised window is dragged.
    platform::HICON OnQueryDragIcon();
    void OnAdvanced();
    // A component's Help button: its note (one handler for the ten buttons,
    // bound from stylefile::kStyleComponents).
    void OnHelp(const stylefile::StyleComponent& row);

private:
    void attachBrowseEdits();
    void OnFieldChanged();

    app::ProjectCommands m_projectCommands{*this};

public:
    // Writes the style files of OnOK and "Write Again".
    app::WriteAgain m_writeAgain{*this};
    app::StylePreview m_stylePreview{*this};
};

#include "app/CTessalyDlg.h"

#include "app/CAboutDlg.h"
#include "app/CompileFromDialog.h"
#include "app/StyleUnpack.h"
#include "effects/CAdvancedDlg.h"
#include "effects/EffectTable.h"
#include "platform/Resources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"
#include "res/ResourceIds.h"

#include <filesystem>

using namespace platform;

namespace {

constexpr const char kHelpCaption[] = "Preliminary Help";

} // namespace

CTessalyDlg::CTessalyDlg(CDialog* pParent) : CDialog(IDD, pParent) {
    m_hIcon = LoadIcon(res::IDR_MAINFRAME);

    MapCommand(IDC_ADVANCED, BN_CLICKED, &CTessalyDlg::OnAdvanced);
    MapCommand(IDC_BITMAP_HELP, BN_CLICKED, &CTessalyDlg::OnHelpBitmap);
    MapCommand(IDC_COLORS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpColors);
    MapCommand(IDC_FONTS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpFonts);
    MapCommand(IDC_ITEMPICS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpItemPics);
    MapCommand(IDC_LARGEAVI_HELP, BN_CLICKED, &CTessalyDlg::OnHelpLargeAVI);
    MapCommand(IDC_MENUPICS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpMenuPics);
    MapCommand(IDC_METRICS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpMetrics);
    MapCommand(IDC_SETTINGS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpSettings);
    MapCommand(IDC_SMALLAVI_HELP, BN_CLICKED, &CTessalyDlg::OnHelpSmallAVI);
    MapCommand(IDC_TOOLBARS_HELP, BN_CLICKED, &CTessalyDlg::OnHelpToolbars);
    MapCommand(IDC_OPEN, BN_CLICKED, &CTessalyDlg::OnOpen);
    MapCommand(IDC_SAVE, BN_CLICKED, &CTessalyDlg::OnSave);
    MapCommand(IDC_SAVE_AS, BN_CLICKED, &CTessalyDlg::OnSaveAs);
    MapCommand(IDC_RECENT, BN_CLICKED, &CTessalyDlg::OnRecent);
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents)
        MapCommand(row.editId, EN_CHANGE, &CTessalyDlg::OnFieldChanged);
}

void CTessalyDlg::DoDataExchange(DataExchange& dx) {
    CDialog::DoDataExchange(dx);
    for (int slot = 1; slot <= stylefile::kExchangeSlots; ++slot) {
        const stylefile::StyleComponent* row = stylefile::ComponentAtExchangeSlot(slot);
        if (row == nullptr) {
            dx.Text(IDC_PASSWORD, m_strPassword);
            continue;
        }
        std::string& member = m_fields.*row->member;
        dx.Text(row->editId, member);
        if (row->MaxChars() != 0)
            dx.MaxChars(member, row->MaxChars());
    }
}

BOOL CTessalyDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (SystemMenu* pSysMenu = GetSystemMenu(FALSE)) {
        const std::string strAboutMenu = LoadStringResource(res::IDS_ABOUTBOX);
        if (!strAboutMenu.empty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    attachBrowseEdits();

    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        // The table owns its names from here on. A name left from an earlier
        // run of this dialog is freed rather than lost.
        effects::EffectFreeName(effects::EffectTable.fileName[i]);
        effects::EffectTable.fileName[i] = effects::EffectDupName(effects::STANDARD_FILE_NAME);
    }

    AddAccelerator("Ctrl+O", IDC_OPEN);
    AddAccelerator("Ctrl+S", IDC_SAVE);
    AddAccelerator("Ctrl+Shift+S", IDC_SAVE_AS);
    DragAcceptFiles(TRUE);
    m_project.Reset(currentState());
    if (!m_strStartFile.empty())
        OpenFile(m_strStartFile);
    updateTitle();
    return TRUE;
}

void CTessalyDlg::attachBrowseEdits() {
    for (int position = 1; position <= int(m_browseEdits.size()); ++position) {
        const stylefile::StyleComponent* row = stylefile::ComponentAtBrowseOrder(position);
        BrowseEdit& edit = m_browseEdits[position - 1];
        edit.Attach(row->editId, *this);
        edit.Filter = row->browseFilter;
    }
}

void CTessalyDlg::OnOK() {
    // A field the exchange refused has been reported and focused; stop there,
    // since the members after it still hold older texts and a style file
    // written from them would not be what the dialog shows.
    if (!UpdateData(TRUE))
        return;
    const stylefile::StyleFields fields = app::StyleFieldsOf(*this);
    if (!app::ConfirmLossyTexts(*this, fields))
        return;
    const std::optional<std::string> path = app::AskStylePath();
    if (!path)
        return;
    SetDlgItemText(IDC_STATUS, "");
    // Every outcome, failures included, leaves the dialog open, so that a
    // mistyped path costs the user no field and no effect edit.
    const stylefile::CompileResult result = app::CompileWithProgress(*this, fields, *path);
    // A cancelled run left everything as it was; there is nothing to tell.
    if (!result.Cancelled())
        SetDlgItemText(IDC_STATUS, app::ShowCompileOutcome(*this, result, *path));
}

void CTessalyDlg::OnCancel() {
    if (confirmDiscard())
        CDialog::OnCancel();
}

void CTessalyDlg::OnDropFiles(int controlId, const std::vector<std::string>& paths) {
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        if (row.editId == controlId && row.IsPath()) {
            SetDlgItemText(controlId, paths.front());
            return;
        }
    }
    if (confirmDiscard())
        OpenFile(paths.front());
}

void CTessalyDlg::OnOpen() {
    if (!confirmDiscard())
        return;
    FileDialogRequest request;
    request.owner = Window();
    request.title = "Open Project";
    request.filter = app::kProjectFilter;
    request.initialDir = app::StyleFolderOf(m_project.Path());
    if (const std::optional<std::string> path = Host().GetOpenFileName(request))
        OpenFile(*path);
}

void CTessalyDlg::OnSave() {
    if (m_project.Path().empty())
        OnSaveAs();
    else
        saveTo(m_project.Path());
}

void CTessalyDlg::OnSaveAs() {
    FileDialogRequest request;
    request.owner = Window();
    request.title = "Save Project";
    request.filter = app::kProjectSaveFilter;
    request.defaultExt = app::kProjectExtension;
    request.overwritePrompt = true;
    request.initialDir = app::StyleFolderOf(m_project.Path());
    request.initialFile = m_project.Path().empty() ? std::string() : m_project.Name();
    if (const std::optional<std::string> path = AskSaveFileName(request))
        saveTo(*path);
}

void CTessalyDlg::OnRecent() {
    const std::vector<std::string> recent = app::Project::Recent();
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < recent.size(); ++i)
        items.push_back({false, UINT(i + 1), "&" + std::to_string(i + 1) + " " + recent[i], true});
    if (items.empty())
        items.push_back({false, 0, "No recent projects", false});
    const UINT chosen = TrackPopupMenuBelow(IDC_RECENT, items);
    if (chosen == 0 || chosen > recent.size() || !confirmDiscard())
        return;
    const std::string path = recent[chosen - 1];
    std::error_code error;
    if (!OpenFile(path) && !std::filesystem::exists(path, error))
        app::Project::Forget(path);
}

bool CTessalyDlg::OpenFile(const std::string& path) {
    if (app::IsStyleFile(path))
        return openStyle(path);
    tools::StyleManifest manifest;
    std::string error;
    if (!m_project.Open(path, manifest, error)) {
        AppMessageBox("Couldn't open " + path, MB_OK, error);
        return false;
    }
    applyState(manifest);
    SetDlgItemText(IDC_STATUS, "");
    updateTitle();
    return true;
}

bool CTessalyDlg::openStyle(const std::string& path) {
    const std::string folder = app::UnpackFolderFor(path);
    const std::string question = "Open " + std::filesystem::path(path).filename().string() +
                                 " as a project?\n\nIts parts will be unpacked into the folder\n" +
                                 folder;
    if (AppMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    std::string manifest;
    std::string error;
    if (!app::UnpackStyleFile(path, folder, manifest, error)) {
        AppMessageBox("Couldn't open " + path, MB_OK, error);
        return false;
    }
    return OpenFile(manifest);
}

bool CTessalyDlg::IsModified() const {
    return m_project.IsChanged(currentState());
}

void CTessalyDlg::OnFieldChanged() {
    updateTitle();
}

tools::StyleManifest CTessalyDlg::currentState() const {
    return tools::StyleManifest::FromEffectTable(app::StyleFieldsShown(*this));
}

void CTessalyDlg::applyState(const tools::StyleManifest& manifest) {
    manifest.ApplyToEffectTable();
    app::ShowStyleFields(*this, manifest.fields);
}

bool CTessalyDlg::saveTo(const std::string& path) {
    std::string error;
    if (!m_project.Save(path, currentState(), error)) {
        AppMessageBox("Couldn't save the project", MB_OK, error);
        return false;
    }
    updateTitle();
    return true;
}

bool CTessalyDlg::confirmDiscard() {
    if (!IsModified())
        return true;
    switch (AppMessageBox("Save changes?", MB_SAVEDISCARDCANCEL)) {
    case IDYES:
        OnSave();
        return !IsModified();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CTessalyDlg::updateTitle() {
    if (const DialogTemplate* dialog = Template())
        SetWindowText(m_project.Title(dialog->caption, IsModified()));
}

void CTessalyDlg::OnSysCommand(UINT nID, LONG lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CTessalyDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    PaintContext dc(*this);
    dc.EraseIconBackground();
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    const RECT rect = GetClientRect();
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HICON CTessalyDlg::OnQueryDragIcon() {
    return m_hIcon;
}

void CTessalyDlg::OnAdvanced() {
    // The effect dialogs change EffectTable directly; nothing here changes.
    effects::CAdvancedDlg dlg;
    dlg.DoModal();
    updateTitle();
}

void CTessalyDlg::showHelp(int helpId) {
    MessageBox(stylefile::FindComponentByHelpId(helpId)->helpText, kHelpCaption,
               MB_OK | MB_ICONINFORMATION);
}

void CTessalyDlg::OnHelpBitmap() {
    showHelp(IDC_BITMAP_HELP);
}

void CTessalyDlg::OnHelpColors() {
    showHelp(IDC_COLORS_HELP);
}

void CTessalyDlg::OnHelpFonts() {
    showHelp(IDC_FONTS_HELP);
}

void CTessalyDlg::OnHelpItemPics() {
    showHelp(IDC_ITEMPICS_HELP);
}

void CTessalyDlg::OnHelpLargeAVI() {
    showHelp(IDC_LARGEAVI_HELP);
}

void CTessalyDlg::OnHelpMenuPics() {
    showHelp(IDC_MENUPICS_HELP);
}

void CTessalyDlg::OnHelpMetrics() {
    showHelp(IDC_METRICS_HELP);
}

void CTessalyDlg::OnHelpSettings() {
    showHelp(IDC_SETTINGS_HELP);
}

void CTessalyDlg::OnHelpSmallAVI() {
    showHelp(IDC_SMALLAVI_HELP);
}

void CTessalyDlg::OnHelpToolbars() {
    showHelp(IDC_TOOLBARS_HELP);
}

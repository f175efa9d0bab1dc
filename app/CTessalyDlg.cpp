/*
 * Ties the main window's buttons, keys, timer and dropped files to the objects that do the work.
 * The constructor binds the commands, and OnInitDialog fills the effect table before it takes the
 * resulting state as the unmodified project; after that the project, writing and preview handlers
 * just forward. The style's texts live twice, in the edits and in m_fields: OnOK copies the edits
 * into the members before it writes, while change tracking reads the edits directly. The effect
 * table is global state shared with the effect dialogs.
 */
#include "app/CTessalyDlg.h"

#include "app/CAboutDlg.h"
#include "app/CompileFromDialog.h"
#include "effects/dialogs/CAdvancedDlg.h"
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
    MapCommand(IDC_OPEN, BN_CLICKED, &CTessalyDlg::OnOpen);
    MapCommand(IDC_SAVE, BN_CLICKED, &CTessalyDlg::OnSave);
    MapCommand(IDC_SAVE_AS, BN_CLICKED, &CTessalyDlg::OnSaveAs);
    MapCommand(IDC_RECENT, BN_CLICKED, &CTessalyDlg::OnRecent);
    MapCommand(IDC_WRITE_AGAIN, BN_CLICKED, &CTessalyDlg::OnWriteAgain);
    MapCommand(IDC_PREVIEW_STYLE, BN_CLICKED, &CTessalyDlg::OnPreviewStyle);
    MapCommand(IDC_WRITE_ON_CHANGE, BN_CLICKED, &CTessalyDlg::OnWriteOnChange);
    // Each component's edit and Help button, bound from the table.
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        MapCommand(row.editId, EN_CHANGE, &CTessalyDlg::OnFieldChanged);
        // A helpId of 0 marks a component without a Help button. The lambda holds a reference to
        // the table's own row, not to a loop copy, so it stays valid after the constructor
        // returns.
        if (row.helpId != 0)
            MapCommand(row.helpId, BN_CLICKED, [this, &row] { OnHelp(row); });
    }
}

void CTessalyDlg::DoDataExchange(DataExchange& dx) {
    CDialog::DoDataExchange(dx);
    // Slots count from 1. A slot that has no component row belongs to the password, which takes
    // part in the exchange but is no member of m_fields.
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

    // FALSE asks for the window's own copy of the system menu, which may be altered. When the
    // loaded text is empty, neither the separator nor the entry is added.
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

    // This has to precede Start below, which records the effect table as the unmodified state;
    // names set afterwards would be compared with that record and could mark a new project as
    // changed.
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        // The table owns its names from here on. A name left from an earlier
        // run of this dialog is freed rather than lost.
        effects::EffectFreeName(effects::EffectTable.fileName[i]);
        effects::EffectTable.fileName[i] = effects::EffectDupName(effects::kStandardFileName);
    }

    AddAccelerator("Ctrl+O", IDC_OPEN);
    AddAccelerator("Ctrl+S", IDC_SAVE);
    AddAccelerator("Ctrl+Shift+S", IDC_SAVE_AS);
    AddAccelerator("Ctrl+R", IDC_WRITE_AGAIN);
    DragAcceptFiles(TRUE);
    // The project is opened once the window is up, so that a message about
    // it stands over the dialog.
    m_projectCommands.Start();
    if (!m_strStartFile.empty())
        RunWhenShown([this] { OpenFile(m_strStartFile); });
    return TRUE;
}

void CTessalyDlg::attachBrowseEdits() {
    // Browse positions count from 1 and array slots from 0, so position 1 is attached to
    // m_browseEdits[0].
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
    // Every outcome, failures included, leaves the dialog open, so that a
    // mistyped path costs the user no field and no effect edit.
    m_writeAgain.Write(fields, *path, "");
}

void CTessalyDlg::OnWriteAgain() {
    m_writeAgain.OnWriteAgain();
}

void CTessalyDlg::OnPreviewStyle() {
    m_stylePreview.OnPreviewStyle();
}

void CTessalyDlg::OnWriteOnChange() {
    m_writeAgain.OnWriteOnChange();
}

void CTessalyDlg::OnTimer(UINT nIDEvent) {
    if (nIDEvent == app::WriteAgain::WATCH_TIMER_ID)
        m_writeAgain.OnTimer();
    else
        CDialog::OnTimer(nIDEvent);
}

void CTessalyDlg::OnCancel() {
    if (m_projectCommands.ConfirmDiscard())
        CDialog::OnCancel();
}

// Uses the first path and ignores the rest; paths must hold at least one. Dropped on a path
// field's edit, the file's path just replaces that text. Dropped elsewhere, it is opened as a
// project or style file, once unsaved changes are dealt with.
void CTessalyDlg::OnDropFiles(int controlId, const std::vector<std::string>& paths) {
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        if (row.editId == controlId && row.IsPath()) {
            SetDlgItemText(controlId, paths.front());
            return;
        }
    }
    if (m_projectCommands.ConfirmDiscard())
        OpenFile(paths.front());
}

void CTessalyDlg::OnOpen() {
    m_projectCommands.Open();
}

void CTessalyDlg::OnSave() {
    m_projectCommands.Save();
}

void CTessalyDlg::OnSaveAs() {
    m_projectCommands.SaveAs();
}

void CTessalyDlg::OnRecent() {
    m_projectCommands.Recent();
}

bool CTessalyDlg::OpenFile(const std::string& path) {
    return m_projectCommands.OpenFile(path);
}

bool CTessalyDlg::IsModified() const {
    return m_projectCommands.IsModified();
}

void CTessalyDlg::OnFieldChanged() {
    m_projectCommands.UpdateTitle();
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
    // The added 1 rounds an odd gap up: in a client area 37 wide with an icon of 32, (37 - 32 + 1)
    // / 2 gives 3, and with 36 it gives 2.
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
    // Effects count as part of the project, so the title's asterisk is worked out again after the
    // list closes.
    m_projectCommands.UpdateTitle();
}

void CTessalyDlg::OnHelp(const stylefile::StyleComponent& row) {
    MessageBox(row.helpText, kHelpCaption, MB_OK | MB_ICONINFORMATION);
}

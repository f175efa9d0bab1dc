#include "effects/dialogs/CEffectDlg.h"

#include "dib/Dib.h"
#include "effects/PreviewExport.h"
#include "effects/PreviewRun.h"
#include "platform/DeviceContext.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowDefs.h"
#include "stylefile/Convert.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace effects {

namespace {

constexpr int kFileLimit = 255;

// The style and animation radio buttons and the choice each stands for.
struct ChoiceButton {
    int id;
    EffectChoice choice;
};
using enum res::effect_editor_dlg::Control;
constexpr ChoiceButton kChoiceButtons[] = {
    {IDC_PIN, EffectChoice::Pin},       {IDC_MEMORY, EffectChoice::Memory},
    {IDC_BITMAP, EffectChoice::Bitmap}, {IDC_SCROLL, EffectChoice::Scroll},
    {IDC_FLIP, EffectChoice::Flip},     {IDC_ZOOM, EffectChoice::Zoom}};

} // namespace

platform::HGLOBAL CEffectDlg::LoadPicture(const char* path, std::string* reason) {
    platform::WaitCursor cursor(path != nullptr);
    return stylefile::ReadEffectPicture(path, reason);
}

CEffectDlg::CEffectDlg(platform::CDialog* pParent)
    : CDialog(IDD, pParent), m_nDX(0), m_nDY(0), m_nInterval(0), m_bSingleCycle(0), m_nHeight(0),
      m_nWidth(0), m_nTimer(0), m_bPaused(FALSE), m_nPreviewInterval(0) {
    m_rcPreview.left = INT_MAX;
    MapCommand(IDC_REFRESH, platform::BN_CLICKED, &CEffectDlg::OnRefresh);
    for (const ChoiceButton& button : kChoiceButtons) {
        const EffectChoice choice = button.choice;
        MapCommand(button.id, platform::BN_CLICKED, [this, choice] { OnChoice(choice); });
    }
}

CEffectDlg::~CEffectDlg() = default;

void CEffectDlg::DoDataExchange(platform::DataExchange& dx) {
    dx.Text(IDC_FILE, m_strFile);
    dx.MaxChars(m_strFile, kFileLimit);
    dx.Text(IDC_DX, m_nDX);
    dx.Text(IDC_DY, m_nDY);
    dx.Text(IDC_INTERVAL, m_nInterval);
    dx.Check(IDC_SINGLE_CYCLE, m_bSingleCycle);
    dx.Text(IDC_HEIGHT, m_nHeight);
    dx.Text(IDC_WIDTH, m_nWidth);
}

platform::BOOL CEffectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(EffectTable.name[m_nEffect]);
    m_editFile.Attach(IDC_FILE, *this);
    m_editFile.Filter = kFileFilter;
    loadFromTable();
    UpdateData(FALSE);
    SyncRadioButtons();
    placePreview();
    StartPreview(m_animator);
    Refresh();
    return TRUE;
}

void CEffectDlg::loadFromTable() {
    const int i = m_nEffect;
    const char* name = EffectTable.fileName[i];
    m_strFile = name != nullptr ? name : "";
    m_nDX = EffectTable.dx[i];
    m_nDY = EffectTable.dy[i];
    m_nWidth = EffectTable.width[i];
    m_nHeight = EffectTable.height[i];
    m_nInterval = EffectTable.interval[i];
    m_bSingleCycle = (EffectTable.flags[i] & EFFECT_SINGLE_CYCLE) != 0 ? 1 : 0;
}

void CEffectDlg::placePreview() {
    // The corner is given in dialog units, so the preview keeps its place
    // among the controls whatever size the dialog font has here; the area
    // reaches the client area's edges. The animator paints into the widget
    // from its own top-left corner (StartPreview); the widget clips.
    const platform::RECT corner = MapDialogRect(kPreviewLeftDu, kPreviewTopDu, 0, 0);
    const platform::RECT client = GetClientRect();
    m_rcPreview.left = corner.left;
    m_rcPreview.top = corner.top;
    m_rcPreview.right = std::max<platform::LONG>(client.right, corner.left + 1);
    m_rcPreview.bottom = std::max<platform::LONG>(client.bottom, corner.top + 1);

    m_preview = platform::CreatePreviewPane(*this, m_rcPreview);
    if (const auto preview = m_preview.lock()) {
        preview->KeepClearOfSiblings();
        preview->SetContextMenuHandler([this](const platform::POINT& at) { OnPreviewMenu(at); });
        preview->SetRepaintHandler([this](platform::DeviceContext& dc) { m_animator.Paint(dc); });
    }
}

void CEffectDlg::showPictureNote(const std::string& note) {
    m_strPictureNote = note;
    showNote();
}

void CEffectDlg::showPreviewStatus(const std::string& status) {
    m_strPreviewStatus = status;
    showNote();
}

void CEffectDlg::showNote() {
    std::string text = m_strPictureNote;
    if (!text.empty() && !m_strPreviewStatus.empty())
        text += "\n";
    text += m_strPreviewStatus;
    SetDlgItemText(IDC_PICTURE_NOTE, text);
    // The whole note shows: it wraps at its width, and the editor grows
    // downward as far as it needs (back again for a shorter one).
    FitTextHeight(IDC_PICTURE_NOTE);
    if (const auto preview = m_preview.lock())
        preview->KeepClearOfSiblings();
}

void CEffectDlg::clearPreview() {
    if (const auto preview = m_preview.lock())
        preview->Clear();
}

void CEffectDlg::StoreToTable() {
    UpdateData(TRUE); // a failed field has been reported; store what the members hold
    storeMembers();
}

void CEffectDlg::storeMembers() {
    const int i = m_nEffect;
    EffectTable.flags[i] =
        EffectApplyChoice(EffectTable.flags[i], m_bSingleCycle != 0 ? EffectChoice::SingleCycleOn
                                                                    : EffectChoice::SingleCycleOff);
    EffectSetFileName(i, m_strFile.c_str());
    EffectTable.dx[i] = m_nDX;
    EffectTable.dy[i] = m_nDY;
    EffectTable.interval[i] = m_nInterval;
    EffectTable.width[i] = m_nWidth;
    EffectTable.height[i] = m_nHeight;
}

bool CEffectDlg::typedDiffersFromRow() const {
    const int i = m_nEffect;
    const char* name = EffectTable.fileName[i];
    const bool singleCycle = (EffectTable.flags[i] & EFFECT_SINGLE_CYCLE) != 0;
    return m_strFile != (name != nullptr ? name : "") || m_nDX != EffectTable.dx[i] ||
           m_nDY != EffectTable.dy[i] || m_nInterval != EffectTable.interval[i] ||
           m_nWidth != EffectTable.width[i] || m_nHeight != EffectTable.height[i] ||
           (m_bSingleCycle != 0) != singleCycle;
}

void CEffectDlg::OnOK() {
    // A failing field is reported and keeps the editor open.
    if (!UpdateData(TRUE))
        return;
    if (typedDiffersFromRow()) {
        switch (platform::AppMessageBox(kApplyQuestion, platform::MB_APPLYDISCARDCANCEL)) {
        case platform::IDYES:
            storeMembers();
            break;
        case platform::IDNO:
            break; // the row keeps what the last Refresh stored
        default:
            return;
        }
    }
    EndDialog(platform::IDOK);
}

void CEffectDlg::Refresh() {
    StoreToTable();
    stopTimer();
    // The picture note names the File's picture when it cannot be used (no
    // message box); the row stores the File text all the same.
    const PreviewPicture picture = LoadPreviewPicture(m_nEffect, m_strFile, LoadPicture);
    m_strPreviewStatus.clear(); // running again
    showPictureNote(PreviewPictureNote(m_strFile, picture));
    RestartPreview(m_animator, m_nEffect, picture);
    // What the last run drew goes: a smaller grid, other cells or another
    // style leave nothing of it around the new one.
    clearPreview();
    m_bPaused = FALSE;
    m_nPreviewInterval = EffectTable.interval[m_nEffect];
    m_nTimer = SetTimer(PREVIEW_TIMER_ID, m_nPreviewInterval);
    watchPicture();
}

void CEffectDlg::OnTimer(platform::UINT nIDEvent) {
    if (nIDEvent == PICTURE_WATCH_TIMER_ID) {
        if (!m_pictureWatch.OnTick().empty())
            reloadPicture();
        return;
    }
    if (nIDEvent != PREVIEW_TIMER_ID || m_rcPreview.left == INT_MAX) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    previewTick();
}

void CEffectDlg::previewTick() {
    if (const auto preview = m_preview.lock())
        PreviewTick(m_animator, preview->Dc());
    else
        m_animator.Step();
}

void CEffectDlg::OnPreviewMenu(const platform::POINT& globalPos) {
    // "Pause" needs a running timer (none when it could not be started).
    const std::vector<platform::MenuItem> items = {
        {false, ID_PREVIEW_PAUSE, m_bPaused ? "&Resume" : "&Pause", m_bPaused || m_nTimer != 0},
        {false, ID_PREVIEW_STEP, "&Step", true},
        {true, 0, "", true},
        {false, ID_PREVIEW_EXPORT, "&Export Animation...", true},
    };
    switch (platform::Host().TrackPopupMenu(Window(), items, globalPos)) {
    case ID_PREVIEW_PAUSE:
        PauseOrResume();
        break;
    case ID_PREVIEW_STEP:
        StepPreview();
        break;
    case ID_PREVIEW_EXPORT:
        ExportAnimation();
        break;
    default:
        break;
    }
}

void CEffectDlg::PauseOrResume() {
    if (m_bPaused) {
        m_bPaused = FALSE;
        m_nTimer = SetTimer(PREVIEW_TIMER_ID, m_nPreviewInterval);
        showPreviewStatus("");
        return;
    }
    if (m_nTimer == 0)
        return;
    stopTimer();
    m_bPaused = TRUE;
    showPreviewStatus(kPausedStatus);
}

void CEffectDlg::stopTimer() {
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CEffectDlg::StepPreview() {
    if (m_rcPreview.left != INT_MAX)
        previewTick();
}

void CEffectDlg::ExportAnimation() {
    // What is typed is exported: a field that fails has been reported (the
    // focus is on it) and nothing is asked or stored.
    if (!UpdateData(TRUE))
        return;
    platform::FileDialogRequest request;
    request.owner = Window();
    request.title = kExportTitle;
    request.filter = kExportFilter;
    request.initialFile = std::string(EffectTable.name[m_nEffect]) + ".gif";
    request.defaultExt = "gif";
    request.overwritePrompt = true;
    const std::optional<std::string> path = platform::AskSaveFileName(request);
    if (!path || path->empty())
        return;
    // The fields reach the row as Refresh stores them; the running preview
    // keeps its settings until the next Refresh.
    storeMembers();
    std::string error;
    bool done = false;
    switch (PreviewTargetOf(*path)) {
    case PreviewTarget::Gif: {
        platform::WaitCursor cursor;
        done = ExportPreview(m_nEffect, kExportTicks, *path, error, false,
                             stylefile::ReadEffectPicture);
        break;
    }
    case PreviewTarget::Folder:
        error = *path + " is a folder";
        break;
    default:
        error = "an animation is saved as a GIF image, whose name ends in .gif";
        break;
    }
    if (done)
        showPreviewStatus("Exported the animation to " + *path);
    else
        platform::AppMessageBox("Couldn't export the animation to " + *path, platform::MB_OK,
                                error);
}

void CEffectDlg::OnDestroy() {
    CDialog::OnDestroy();
    stopTimer();
    m_pictureWatch.Stop();
}

void CEffectDlg::OnRefresh() {
    Refresh();
}

void CEffectDlg::SyncRadioButtons() {
    const platform::DWORD flags = EffectTable.flags[m_nEffect];
    for (const ChoiceButton& b : kChoiceButtons)
        CheckDlgButton(b.id, EffectChoiceShown(flags, b.choice) ? 1 : 0);
}

void CEffectDlg::OnChoice(EffectChoice choice) {
    // The six buttons share one control group, so a click has unchecked the
    // other set; showing the row again puts its choice back.
    EffectTable.flags[m_nEffect] = EffectApplyChoice(EffectTable.flags[m_nEffect], choice);
    SyncRadioButtons();
}

} // namespace effects

// What a dialog does whatever back end shows it: the modal run around the
// window's life, the data exchange, the commands and their defaults, the
// system menu's items, message boxes and timers through the UI host.

#include "RunningDialogs.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <algorithm>

namespace platform {

// Gives -1 when no template is found or the window cannot be created; the dialog is then never
// pushed as running, and OnInitDialog and OnDestroy are not called from here.
int CDialog::DoModal() {
    auto dialog = m_given ? m_given : LoadDialogTemplate(m_templateId);
    if (!dialog || !createWindow(*dialog))
        return -1;
    detail::PushRunning(this);
    // A TRUE result lets the first tab stop take the focus; an override that has placed the focus
    // itself returns FALSE to keep it there.
    if (OnInitDialog())
        focusFirstTabStop();
    const int result = Host().RunModal(*this);
    // OnDestroy comes first so that an override still has the window and its controls; the timers
    // stop before the window they belong to goes.
    OnDestroy();
    Host().StopAllTimers(*this);
    destroyWindow();
    detail::PopRunning(this);
    return result;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (Window() == nullptr)
        return FALSE;
    DataExchange dx(*this, saveAndValidate != FALSE);
    DoDataExchange(dx);
    return dx.Failed() ? FALSE : TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed exchange leaves the dialog open, so the entry can be corrected.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(DataExchange&) {}

void CDialog::OnTimer(UINT) {}

void CDialog::OnDropFiles(int, const std::vector<std::string>&) {}

void CDialog::OnDestroy() {}

// Mapped handlers come before the defaults, so one mapped to IDOK with BN_CLICKED replaces OnOK.
// FALSE means that nothing took the command.
BOOL CDialog::OnCommand(int id, UINT code) {
    if (auto it = m_commands.find({id, code}); it != m_commands.end()) {
        auto handler = it->second; // the handler may remap commands
        handler();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

int CDialog::UnusedControlId() const {
    // Searches downwards: with 32767 and 32766 taken, the answer is 32765. 0 means no free number
    // was found.
    for (int id = 32767; id > 0; --id)
        if (GetDlgItem(id) == nullptr)
            return id;
    return 0;
}

bool CDialog::IsOpen() const {
    return Window() != nullptr && !m_ended;
}

const DialogTemplate* CDialog::Template() const {
    return Window() != nullptr && m_template ? &*m_template : nullptr;
}

HICON CDialog::GetIcon(BOOL big) const {
    return big ? m_bigIcon : m_smallIcon;
}

SystemMenu* CDialog::GetSystemMenu(BOOL revert) {
    if (!m_systemMenu)
        return nullptr;
    // Reverting resets the items and hands back no menu; a caller that wants the menu asks again
    // with FALSE.
    if (revert) {
        m_systemMenu->Revert();
        return nullptr;
    }
    return m_systemMenu.get();
}

void CDialog::ShowSystemMenu(const POINT& globalPos) {
    if (!m_systemMenu || Window() == nullptr)
        return;
    const UINT id = Host().TrackPopupMenu(Window(), m_systemMenu->Items(), globalPos);
    if (id != 0)
        OnSysCommand(id, 0);
}

int CDialog::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    return Host().MessageBox(Window(), text, caption, flags, {});
}

RECT CDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    return platform::MapDialogRect(m_units, x, y, cx, cy);
}

UINT CDialog::SetTimer(UINT id, UINT ms) {
    // Id 0 is refused because 0 is the failure result.
    if (Window() == nullptr || id == 0)
        return 0;
    return Host().StartTimer(*this, id, ms) ? id : 0;
}

BOOL CDialog::KillTimer(UINT id) {
    return Host().StopTimer(*this, id) ? TRUE : FALSE;
}

void CDialog::DispatchTimer(UINT id) {
    // A tick that arrives once the window is gone is dropped.
    if (Window() != nullptr)
        OnTimer(id);
}

} // namespace platform

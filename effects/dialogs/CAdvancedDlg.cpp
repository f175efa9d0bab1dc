/*
 * Lists the effect names and opens the modal editor for the chosen one. The button and the
 * double-click share EditSelectedEffect, which turns the selected text back into a table row.
 */
#include "effects/dialogs/CAdvancedDlg.h"

#include "effects/dialogs/CEffectDlg.h"
#include "effects/EffectTable.h"
#include "platform/ui/WindowDefs.h"

namespace effects {

CAdvancedDlg::CAdvancedDlg(platform::CDialog* pParent) : CDialog(IDD, pParent) {
    MapCommand(IDC_EDIT_EFFECT, platform::BN_CLICKED, &CAdvancedDlg::OnEdit);
    MapCommand(IDC_EFFECT_LIST, platform::LBN_DBLCLK, &CAdvancedDlg::OnDblclkList);
}

void CAdvancedDlg::DoDataExchange(platform::DataExchange& dx) {
    dx.ListBoxString(IDC_EFFECT_LIST, m_strSelection);
}

platform::BOOL CAdvancedDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The list sorts the names itself, so list positions are not effect
    // indexes: the editor is found by name.
    for (int i = 0; i < EFFECT_COUNT; ++i)
        AddString(IDC_EFFECT_LIST, EffectTable.name[i]);
    return TRUE;
}

void CAdvancedDlg::OnEdit() {
    EditSelectedEffect();
}

void CAdvancedDlg::OnDblclkList() {
    EditSelectedEffect();
}

void CAdvancedDlg::EditSelectedEffect() {
    // Brings the current selection into m_strSelection, which otherwise still holds that of the
    // last exchange.
    UpdateData(TRUE);
    const int index = EffectFindByName(m_strSelection.c_str());
    if (index < 0)
        return;
    CEffectDlg dlg;
    // Must be set before DoModal, because the editor's OnInitDialog loads this row.
    dlg.m_nEffect = index;
    dlg.DoModal();
}

} // namespace effects

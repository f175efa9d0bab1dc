#pragma once
// The effect list (template 129, "Dialog Effects"): the names of the twelve
// effects in a sorted list box. "Edit..." or a double-click on a name opens
// the effect editor for that effect's row; with no name selected nothing
// happens. "Close" (and Enter) is the OK command, Escape and the close box
// the cancel command; neither changes the effect table, which the editor
// changes directly.

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"

#include <string>

namespace effects {

class CAdvancedDlg : public platform::CDialog {
public:
    enum { IDD = res::IDD_DIALOG_EFFECTS };
    using enum res::effects_dlg::Control;

    // `pParent` may be null (the main dialog passes none).
    explicit CAdvancedDlg(platform::CDialog* pParent = nullptr);

    // The selected list item's text at the last saving exchange; empty when
    // nothing was selected.
    std::string m_strSelection;

    void DoDataExchange(platform::DataExchange& dx) override;
    // Fills the list with the twelve names; nothing is selected.
    platform::BOOL OnInitDialog() override;

    void OnEdit();
    void OnDblclkList();

private:
    // Runs the editor modally for the row named by the selection, if any.
    void EditSelectedEffect();
};

} // namespace effects

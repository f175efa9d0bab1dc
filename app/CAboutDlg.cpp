/*
 * Hands the About box's data exchange on to the base dialog unchanged.
 */
#include "app/CAboutDlg.h"

CAboutDlg::CAboutDlg(platform::CDialog* pParent) : CDialog(IDD, pParent) {}

void CAboutDlg::DoDataExchange(platform::DataExchange& dx) {
    CDialog::DoDataExchange(dx);
}

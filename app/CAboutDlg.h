#pragma once
// The About box (template 100): the program's name, version, legal notice
// and a quotation. Its OK and Cancel are the base dialog's.

#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"

class CAboutDlg : public platform::CDialog {
public:
    enum { IDD = res::IDD_ABOUTBOX };

    explicit CAboutDlg(platform::CDialog* pParent = nullptr);

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};

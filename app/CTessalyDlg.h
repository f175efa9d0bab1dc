#pragma once
// The main compiler dialog (template 102): the style's description, author
// and (unused) password and the paths of its ten component files, each with
// a "..." browse button and a Help button. "Write Style File" runs OnOK,
// "Advanced..." the effect list; the system menu carries the About entry.

#include "platform/ui/BrowseEdit.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icon.h"

#include <string>

class CTessalyDlg : public platform::CDialog {
public:
    enum { IDD = 102 };

    // Control ids of the template.
    enum : int {
        IDC_DESCRIPTION = 1001,
        IDC_CREATOR = 1002,
        IDC_PASSWORD = 1003,
        IDC_BITMAP = 1004,
        IDC_BITMAP_HELP = 1005,
        IDC_COLORS = 1006,
        IDC_COLORS_HELP = 1007,
        IDC_ADVANCED = 1008,
        IDC_METRICS_LABEL = 1009,
        IDC_METRICS = 1010,
        IDC_METRICS_HELP = 1011,
        IDC_FONTS = 1012,
        IDC_FONTS_HELP = 1013,
        IDC_SETTINGS = 1014,
        IDC_SETTINGS_HELP = 1015,
        IDC_TOOLBARS = 1016,
        IDC_TOOLBARS_HELP = 1017,
        IDC_ITEMPICS = 1018,
        IDC_ITEMPICS_HELP = 1019,
        IDC_MENUPICS = 1020,
        IDC_MENUPICS_HELP = 1021,
        IDC_LARGEAVI = 1022,
        IDC_LARGEAVI_HELP = 1023,
        IDC_SMALLAVI = 1024,
        IDC_SMALLAVI_HELP = 1025,
    };

    // The system-menu command of the About entry; the low four bits are
    // the system's, so 0x0010 to 0x001F all open the About box.
    static constexpr platform::UINT IDM_ABOUTBOX = 0x0010;

    explicit CTessalyDlg(platform::CDialog* pParent = nullptr);

    // What the fields held at the last data exchange (UTF-8).
    std::string m_strBitmap;
    std::string m_strColors;
    std::string m_strCreator;
    std::string m_strDescription;
    std::string m_strFonts;
    std::string m_strMetrics;
    std::string m_strSettings;
    std::string m_strPassword;
    std::string m_strToolbars;
    std::string m_strItemPics;
    std::string m_strMenuPics;
    std::string m_strLargeAVI;
    std::string m_strSmallAVI;
    platform::BrowseEdit m_editBitmap;
    platform::BrowseEdit m_editToolbars;
    platform::BrowseEdit m_editItemPics;
    platform::BrowseEdit m_editMenuPics;
    platform::BrowseEdit m_editColors;
    platform::BrowseEdit m_editMetrics;
    platform::BrowseEdit m_editFonts;
    platform::BrowseEdit m_editSettings;
    platform::BrowseEdit m_editLargeAVI;
    platform::BrowseEdit m_editSmallAVI;
    platform::HICON m_hIcon;

    void DoDataExchange(platform::DataExchange& dx) override;
    platform::BOOL OnInitDialog() override;
    // "Write Style File": the saving exchange (a refused field ends it), the
    // save dialog (its folder remembered in the settings), the compile of the
    // fields and the effect table into the chosen file, and a message box for
    // a failure. The dialog stays open after every outcome.
    void OnOK() override;

    void OnSysCommand(platform::UINT nID, platform::LONG lParam) override;
    void OnPaint() override;
    // The picture shown while the minimised window is dragged.
    platform::HICON OnQueryDragIcon();
    void OnAdvanced();
    void OnHelpBitmap();
    void OnHelpColors();
    void OnHelpFonts();
    void OnHelpItemPics();
    void OnHelpLargeAVI();
    void OnHelpMenuPics();
    void OnHelpMetrics();
    void OnHelpSettings();
    void OnHelpSmallAVI();
    void OnHelpToolbars();

private:
    void showHelp(const char* text);
    void attachBrowseEdits();
};

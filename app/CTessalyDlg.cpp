#include "app/CTessalyDlg.h"

#include "app/CAboutDlg.h"
#include "app/CompileProcedure.h"
#include "effects/CAdvancedDlg.h"
#include "effects/EffectTable.h"
#include "platform/Resources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowDefs.h"
#include "res/ResourceIds.h"

using namespace platform;

namespace {

constexpr int kPathLimit = 255;

constexpr const char kBmpFilter[] = "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
constexpr const char kTextFilter[] = "Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr const char kAviFilter[] = "AVI files (*.avi)|*.avi|All Files (*.*)|*.*||";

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
}

void CTessalyDlg::DoDataExchange(DataExchange& dx) {
    CDialog::DoDataExchange(dx);
    dx.Text(IDC_BITMAP, m_strBitmap);
    dx.MaxChars(m_strBitmap, kPathLimit);
    dx.Text(IDC_COLORS, m_strColors);
    dx.MaxChars(m_strColors, kPathLimit);
    dx.Text(IDC_CREATOR, m_strCreator);
    dx.Text(IDC_DESCRIPTION, m_strDescription);
    dx.Text(IDC_FONTS, m_strFonts);
    dx.MaxChars(m_strFonts, kPathLimit);
    dx.Text(IDC_METRICS, m_strMetrics);
    dx.MaxChars(m_strMetrics, kPathLimit);
    dx.Text(IDC_SETTINGS, m_strSettings);
    dx.MaxChars(m_strSettings, kPathLimit);
    dx.Text(IDC_PASSWORD, m_strPassword);
    dx.Text(IDC_TOOLBARS, m_strToolbars);
    dx.MaxChars(m_strToolbars, kPathLimit);
    dx.Text(IDC_ITEMPICS, m_strItemPics);
    dx.MaxChars(m_strItemPics, kPathLimit);
    dx.Text(IDC_MENUPICS, m_strMenuPics);
    dx.MaxChars(m_strMenuPics, kPathLimit);
    dx.Text(IDC_LARGEAVI, m_strLargeAVI);
    dx.MaxChars(m_strLargeAVI, kPathLimit);
    dx.Text(IDC_SMALLAVI, m_strSmallAVI);
    dx.MaxChars(m_strSmallAVI, kPathLimit);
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
    return TRUE;
}

void CTessalyDlg::attachBrowseEdits() {
    struct Field {
        BrowseEdit& edit;
        int id;
        const char* filter;
    };
    const Field fields[] = {
        {m_editBitmap, IDC_BITMAP, kBmpFilter},     {m_editItemPics, IDC_ITEMPICS, kBmpFilter},
        {m_editMenuPics, IDC_MENUPICS, kBmpFilter}, {m_editToolbars, IDC_TOOLBARS, kBmpFilter},
        {m_editColors, IDC_COLORS, kTextFilter},    {m_editMetrics, IDC_METRICS, kTextFilter},
        {m_editFonts, IDC_FONTS, kTextFilter},      {m_editSettings, IDC_SETTINGS, kTextFilter},
        {m_editLargeAVI, IDC_LARGEAVI, kAviFilter}, {m_editSmallAVI, IDC_SMALLAVI, kAviFilter},
    };
    for (const Field& f : fields) {
        f.edit.Attach(f.id, *this);
        f.edit.Filter = f.filter;
    }
}

void CTessalyDlg::OnOK() {
    // A field the exchange refused has been reported and focused; stop there,
    // since the members after it still hold older texts and a style file
    // written from them would not be what the dialog shows.
    if (!UpdateData(TRUE))
        return;
    const std::optional<std::string> path = app::AskStylePath();
    if (!path)
        return;
    // Every outcome, failures included, leaves the dialog open, so that a
    // mistyped path costs the user no field and no effect edit.
    app::ShowCompileOutcome(stylefile::CompileStyle(app::StyleFieldsOf(*this), *path));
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
}

void CTessalyDlg::showHelp(const char* text) {
    MessageBox(text, kHelpCaption, MB_OK | MB_ICONINFORMATION);
}

void CTessalyDlg::OnHelpBitmap() {
    showHelp("Main style graphics for frames, etc.\nFormat:\nBMP\n480x372 pixels\n16 bit "
             "uncompressed");
}

void CTessalyDlg::OnHelpColors() {
    showHelp("Color definitions\nFormat:\nText File\nSyntax:  <ColorName>:<R>,<G>,<B>\nExample: "
             "StandardBk:255,255,255");
}

void CTessalyDlg::OnHelpFonts() {
    showHelp("Font definitions\nFormat:\nText File\nSyntax:  <FontName>:<Name>,*<size>,<B><U><I>"
             "\nExample: RoomName:Arial,*14,BU");
}

void CTessalyDlg::OnHelpItemPics() {
    showHelp("Item Pictures (Quenderby)\nFormat:\nBMP\n");
}

void CTessalyDlg::OnHelpLargeAVI() {
    showHelp("Used for busy animation\nFormat:\nAVI\n50x54 pixels\n24 bit uncompressed\nsingle "
             "video stream, no audio stream");
}

void CTessalyDlg::OnHelpMenuPics() {
    showHelp("Menu Pictures\nFormat:\nBMP\nn times 32x32 pixels");
}

void CTessalyDlg::OnHelpMetrics() {
    showHelp("Metrics definitions\nFormat:\nText File\nSyntax:  <ItemName>:<Value>\nExample: "
             "PanelBottomMargin:15");
}

void CTessalyDlg::OnHelpSettings() {
    showHelp("Various UI settings\nFormat:\nText File\nSyntax:  <SettingName>:<Value>\nExample: "
             "TranspPanelBut:0");
}

void CTessalyDlg::OnHelpSmallAVI() {
    showHelp("Used for busy animation\nFormat:\nAVI\n35x13 pixels\n24 bit uncompressed\nsingle "
             "video stream, no audio stream");
}

void CTessalyDlg::OnHelpToolbars() {
    showHelp("Toolbar Pictures\nFormat:\nBMP\nn times 24x72 pixels");
}

#pragma once
// Numbers of the program's own resources.

namespace res {

// dialog templates
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_TESSALY_DIALOG = 102;
inline constexpr unsigned IDD_DIALOG_EFFECTS = 129;
inline constexpr unsigned IDD_EFFECT_EDITOR = 130;

// icon and strings
inline constexpr unsigned IDR_MAINFRAME = 128;
inline constexpr unsigned IDS_ABOUTBOX = 101;

// the 5 by 5 cell pictures of the dot-matrix preview
inline constexpr unsigned IDB_CELL_TRAIL = 131;
inline constexpr unsigned IDB_CELL_LIT = 132;
inline constexpr unsigned IDB_CELL_UNLIT = 133;

// controls of the main dialog (template 102)
enum MainDialogControl : int {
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
    IDC_OPEN = 1026,
    IDC_SAVE = 1027,
    IDC_SAVE_AS = 1028,
    IDC_RECENT = 1029,
    IDC_STATUS = 1030,
};

// the custom resource type of the built-in effect pictures as BMP files
inline constexpr const char* RT_PFF = "PFF";

} // namespace res

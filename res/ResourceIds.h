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

// the custom resource type of the built-in effect pictures as BMP files
inline constexpr const char* RT_PFF = "PFF";

} // namespace res

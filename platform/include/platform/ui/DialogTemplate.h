#pragma once
// Dialog templates: a dialog's caption, font, size and styles and its
// controls in template order, which is also the tab order. Positions and
// sizes are in dialog units (see DialogUnits.h).
//
// Templates are text, one item per line, stored as DIALOG resources:
//
//     // comment
//     DIALOG IDD_ABOUTBOX 100
//     CAPTION "About Tessaly"
//     FONT 8, "MS Sans Serif"
//     POSITION 0, 0
//     SIZE 235, 116
//     STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
//     EXSTYLE 0
//     BEGIN
//         <KIND> [<name>] <id>, "<text>", <x>, <y>, <width>, <height>, <styles>
//     END
//
// The names of the dialog (IDD_...) and of its controls (IDC_...) are
// optional; the build's resource generator turns them into the ids header
// the program includes (res/ResourceIds.h), so each number is written only
// here.
// KIND is the control's window class: BUTTON, EDIT, STATIC or LISTBOX; the
// styles say the rest (BS_DEFPUSHBUTTON, BS_AUTORADIOBUTTON, SS_ICON, ...).
// An id of -1 means the control has none. Styles are written out in full, as
// the control has them: nothing is implied by the kind. Texts are in double
// quotes with the escapes \n, \t, \" and \\; an SS_ICON label's text is the
// number of its icon resource. Numbers are decimal or 0x hexadecimal.

#include "platform/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind { Button, Edit, Static, ListBox };

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    std::string name; // "" when the template gives none
    int id = -1;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0;
};

struct DialogTemplate {
    std::string name; // "" when the template gives none
    UINT resourceId = 0;
    std::string caption;
    int pointSize = 8;
    std::string fontName = "MS Sans Serif";
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<ControlTemplate> controls; // template order
};

struct TemplateParseResult {
    std::optional<DialogTemplate> dialog; // empty on error
    std::string error;                    // "line N: what is wrong"
};

// Parses a template in the text form above.
TemplateParseResult ParseDialogTemplate(std::string_view text);

// Finds, loads and parses DIALOG resource `id`; empty when it is missing or
// does not parse.
std::optional<DialogTemplate> LoadDialogTemplate(UINT id);

// The value of a style name ("WS_TABSTOP"), or empty for an unknown name.
std::optional<DWORD> StyleByName(std::string_view name);

} // namespace platform

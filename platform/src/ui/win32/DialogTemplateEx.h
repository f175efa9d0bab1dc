#pragma once
// A dialog template in the form the window manager's dialog functions take
// (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items, in memory), made from the
// program's own template text at run time.

#include "platform/ui/DialogTemplate.h"

#include <cstdint>
#include <vector>

namespace platform::win32 {

// The template of `dialog` for DialogBoxIndirectParamW and
// CreateDialogIndirectParamW: the caption, font, styles and every control in
// template order (each item DWORD-aligned), the controls' classes as the
// predefined ordinals, their texts in UTF-16. An SS_ICON label gets no text:
// its icon comes from the program's resources after creation. The words are
// aligned for the call (the vector's storage is).
std::vector<std::uint16_t> BuildDialogTemplateEx(const DialogTemplate& dialog);

} // namespace platform::win32

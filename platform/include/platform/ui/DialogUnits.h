#pragma once
// Dialog units: template coordinates that follow the dialog font. A
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height, so text laid out in dialog units
// fits whatever font the desktop gives.

#include <QFont>
#include <QRect>

namespace platform {

struct DialogTemplate;

struct DialogBaseUnits {
    int x = 0; // average character width in pixels
    int y = 0; // character height in pixels
};

// Base units of `font`: the average width of the 52 letters A-Z and a-z,
// rounded to whole pixels, and the font's line height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// The pixel rectangle of a rectangle given in dialog units. Each edge is
// converted on its own, rounding to the nearest pixel, so adjacent controls
// stay adjacent.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The font a template asks for. "MS Sans Serif" and "MS Shell Dlg", which
// this desktop does not have, become the application's default sans-serif
// family; the point size is the template's.
QFont DialogFont(const DialogTemplate& dialog);

} // namespace platform

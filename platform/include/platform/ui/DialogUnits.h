#pragma once
// Dialog units: template coordinates that follow the dialog font. A
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height, so text laid out in dialog units
// fits whatever font the desktop gives.

#include "platform/Types.h"

namespace platform {

struct DialogTemplate;

struct DialogBaseUnits {
    int x = 0; // average character width in pixels
    int y = 0; // character height in pixels
};

// The pixel rectangle of a rectangle given in dialog units. Each edge is
// converted on its own, rounding to the nearest pixel, so adjacent controls
// stay adjacent.
RECT MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The Qt back end measures its fonts in QtBackEnd.h.

} // namespace platform

#pragma once
// Icons from the program's resources. An ICON resource holds a complete .ico
// file with one or more images (here 32 by 32 and 16 by 16).

#include "platform/Types.h"

#include <QIcon>
#include <QPixmap>

namespace platform {

struct IconData; // opaque
using HICON = const IconData*;

// Loads ICON resource `id`; null when it is missing or holds no image. The
// handle is valid for the whole process; loading the same id again gives the
// same handle. Never freed.
HICON LoadIcon(UINT id);

// All images of the icon as a QIcon; an empty QIcon for null.
QIcon ToQIcon(HICON icon);

// The image of the icon for `size` pixels square (the nearest one the icon
// has, scaled if it has none of that size); a null pixmap for null.
QPixmap IconPixmap(HICON icon, int size);

} // namespace platform

#pragma once
// Icons from the program's resources. An ICON resource holds a complete .ico
// file with one or more images (here 32 by 32 and 16 by 16).

#include "platform/Types.h"

namespace platform {

struct IconData; // opaque
using HICON = const IconData*;

// Loads ICON resource `id`; null when it is missing or holds no image. The
// handle is valid for the whole process; loading the same id again gives the
// same handle. Never freed.
HICON LoadIcon(UINT id);

} // namespace platform

#pragma once
// Windows icon files (.ico) of 4-bit images with a transparency mask.

#include "DibEncoder.h"
#include "IconSource.h"

namespace resgen {

// The icon directory followed by one image per entry of `art.images`, in
// order: BITMAPINFOHEADER (height doubled for the mask), the 16-colour
// palette, the colour rows and then the AND-mask rows, both bottom-up.
Bytes EncodeIco(const IconArt& art);

} // namespace resgen

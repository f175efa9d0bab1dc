#pragma once
// Pictures of the generated resources for people to look at: the effect
// pictures magnified as the preview's dot grids, and the icon's images.

#include "IconSource.h"
#include "MonoPicture.h"

#include <QImage>
#include <QString>
#include <utility>
#include <vector>

namespace resgen {

// An icon image as an ARGB image (transparent pixels have alpha 0).
QImage IconImageToQImage(const IconArt& art, const IconImage& image);

// The icon at `size` pixels, for the desktop's icon theme: the image of that
// size; else the largest image whose size divides it, each pixel repeated (the
// art stays crisp); else the smallest larger image, smoothly scaled down; else
// the largest, smoothly scaled up. An icon without images gives a null image.
QImage IconAtSize(const IconArt& art, int size);

// The icon at each of `sizes`, side by side, on a light and on a dark ground,
// each labelled with its size. Text needs a QGuiApplication.
QImage RenderIconSheet(const IconArt& art, const std::vector<int>& sizes);

// Every picture under its label, each 16 by 16 frame drawn as a grid of round
// dots (lit amber, unlit grey), frames side by side and wrapped into lines.
// Text needs a QGuiApplication.
QImage RenderPreviewSheet(const std::vector<std::pair<QString, MonoPicture>>& pictures);

} // namespace resgen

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

// Every picture under its label, each 16 by 16 frame drawn as a grid of round
// dots (lit amber, unlit grey), frames side by side and wrapped into lines.
// Text needs a QGuiApplication.
QImage RenderPreviewSheet(const std::vector<std::pair<QString, MonoPicture>>& pictures);

} // namespace resgen

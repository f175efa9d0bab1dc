#pragma once
// Parses the text pixel art of an effect picture.
//
// Pixels are '#' (lit) and '.' (unlit); blanks inside a row are ignored, so
// frames may be written side by side with a gap between them. Two forms:
//
//   rows                 the picture itself: exactly 16 rows of one width,
//   <16 pixel rows>      a multiple of 16 pixels
//
//   frames <n>           an animation of n 16-pixel frames, made by a rule:
//   rise <r>             the "moving" layer starts right below the "cover"
//   cover                layer and rises r rows per frame; where it passes
//   <pixel rows>         under the cover it is hidden, so it seems drawn up
//   moving               into the cover. The cover is drawn in every frame.
//   <pixel rows>         Both layers are 16 pixels wide.
//
// Any fault throws SourceError naming the line.

#include "MonoPicture.h"
#include "SourceText.h"

namespace resgen {

class PictureSource {
public:
    static MonoPicture Parse(const SourceText& source);
};

} // namespace resgen

#pragma once
// The sheet of a style: the whole skin on one self-contained HTML page
// (every picture inline): the texts, the main bitmap at 1:1, the toolbar and
// menu pictures cut into numbered cells, the AVI clips' frames as film
// strips, each colour line as a named swatch, the fonts, metrics and
// settings as tables, and the twelve effects as animated GIFs rendered with
// the preview's own code; and the same pictures, without the texts, as one
// picture.

#include "StyleDiff.h"
#include "StyleSnapshot.h"

#include <string>

namespace reading {

struct StyleSheet {
    std::string html; // the page, UTF-8
    Pixels picture;   // the page's pictures in its order, on white paper
};

// Makes the sheet of `style`. Each effect is rendered through the effect
// table, whose rows are set from the style for it and put back as they were
// afterwards. False, with `error` saying why, when the temporary files the
// pictures are encoded through cannot be made.
bool MakeStyleSheet(const StyleSnapshot& style, StyleSheet& sheet, std::string& error);

} // namespace reading

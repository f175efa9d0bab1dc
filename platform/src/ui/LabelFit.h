#pragma once
// Where the controls of a dialog go when labels need more width than their
// template gives: the geometry alone, for each back end to measure the texts
// and move its own controls.

#include "platform/Types.h"

#include <vector>

namespace platform {

// `rects` are every control's place in client pixels, in template order;
// `needed[i]` is the width label i needs to show its text whole (0 for a
// control that is no label). Each label in turn that is narrower than it
// needs is widened: into the free space to its right (up to the nearest
// control on its rows, less `gap`, or the dialog's edge) where there is
// enough, else by moving that column and everything right of it over and
// growing the dialog by as much. Updates `rects` and returns the client
// width the dialog then needs (`clientWidth` or more).
int FitLabels(std::vector<RECT>& rects, const std::vector<int>& needed, int clientWidth, int gap);

} // namespace platform

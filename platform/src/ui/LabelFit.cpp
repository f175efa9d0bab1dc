/*
 * Widens labels one after another, each working from the places left by the shifts before it.
 */
#include "LabelFit.h"

#include <algorithm>

namespace platform {

namespace {

// Touching edges do not count: rows 0-10 and 10-20 are apart.
bool rowsOverlap(const RECT& a, const RECT& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

} // namespace

int FitLabels(std::vector<RECT>& rects, const std::vector<int>& needed, int clientWidth, int gap) {
    for (std::size_t i = 0; i < rects.size() && i < needed.size(); ++i) {
        const RECT label = rects[i];
        if (needed[i] <= label.right - label.left)
            continue;
        int column = clientWidth;
        for (std::size_t j = 0; j < rects.size(); ++j)
            if (j != i && rects[j].left > label.left && rowsOverlap(rects[j], label))
                column = std::min<int>(column, rects[j].left);
        // A label at 10 needing 70, with gap 4 and the next column at 60, gives 10 + 70 + 4 - 60 =
        // 24: the column moves to 84 and the label ends at 80.
        const int shift = label.left + needed[i] + gap - column;
        if (shift > 0) {
            for (RECT& r : rects) {
                if (r.left >= column) {
                    r.left += shift;
                    r.right += shift;
                }
            }
            clientWidth += shift;
        }
        rects[i].right = label.left + needed[i];
    }
    return clientWidth;
}

} // namespace platform

#include "platform/ui/DialogUnits.h"

namespace platform {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDivRounded(int a, int b, int c) {
    const long long product = (long long)a * b;
    const long long half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

RECT MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    const int left = mulDivRounded(x, units.x, 4);
    const int top = mulDivRounded(y, units.y, 8);
    const int right = mulDivRounded(x + cx, units.x, 4);
    const int bottom = mulDivRounded(y + cy, units.y, 8);
    return RECT{left, top, right, bottom};
}

} // namespace platform

#pragma once
// The Qt side of the dialog layer's neutral types, for the Qt back end and
// for tests that look at its widgets: a window handle is the widget itself,
// points and rectangles convert one to one, an icon is a QIcon.

#include "platform/Types.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Icon.h"
#include "platform/ui/WindowHandle.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace platform {

struct DialogTemplate;

inline QWidget* ToWidget(HWND window) {
    return reinterpret_cast<QWidget*>(window);
}
inline HWND ToHwnd(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}

inline QPoint ToQPoint(const POINT& p) {
    return QPoint(p.x, p.y);
}
inline POINT ToPoint(const QPoint& p) {
    return POINT{p.x(), p.y()};
}
inline QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Base units of `font`: the average width of the 52 letters A-Z and a-z,
// rounded to whole pixels, and the font's line height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// The font a template asks for. "MS Sans Serif" and "MS Shell Dlg", which
// this desktop does not have, become the application's default sans-serif
// family; the point size is the template's.
QFont DialogFont(const DialogTemplate& dialog);

// All images of the icon as a QIcon; an empty QIcon for null.
QIcon ToQIcon(HICON icon);

// The image of the icon for `size` pixels square (the nearest one the icon
// has, scaled if it has none of that size); a null pixmap for null.
QPixmap IconPixmap(HICON icon, int size);

} // namespace platform

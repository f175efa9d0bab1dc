#include "platform/ui/DialogUnits.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/QtBackEnd.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace platform {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDivRounded(int a, int b, int c) {
    const long long product = (long long)a * b;
    const long long half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half-letter precision, then rounded: the average of 52 letters.
    return {(width / 26 + 1) / 2, metrics.height()};
}

RECT MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    const int left = mulDivRounded(x, units.x, 4);
    const int top = mulDivRounded(y, units.y, 8);
    const int right = mulDivRounded(x + cx, units.x, 4);
    const int bottom = mulDivRounded(y + cy, units.y, 8);
    return RECT{left, top, right, bottom};
}

QFont DialogFont(const DialogTemplate& dialog) {
    QFont font = QApplication::font();
    const QString family = QString::fromStdString(dialog.fontName);
    const bool standIn =
        family == QLatin1String("MS Sans Serif") || family == QLatin1String("MS Shell Dlg");
    if (standIn || !QFontDatabase::hasFamily(family)) {
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamily(family);
    }
    font.setPointSize(dialog.pointSize > 0 ? dialog.pointSize : 8);
    return font;
}

} // namespace platform

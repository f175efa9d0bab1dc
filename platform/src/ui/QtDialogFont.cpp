// The Qt back end's dialog fonts and their base units.

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/QtBackEnd.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace platform {

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half-letter precision, then rounded: the average of 52 letters.
    return {(width / 26 + 1) / 2, metrics.height()};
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

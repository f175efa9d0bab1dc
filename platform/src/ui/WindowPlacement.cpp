#include "WindowPlacement.h"

#include <QRect>
#include <QWidget>

namespace platform {

void CentreOverOwner(QWidget& window, QWidget* owner) {
    QWidget* over = owner != nullptr ? owner->window() : nullptr;
    if (over == nullptr || !over->isVisible())
        return;
    window.adjustSize();
    QRect area(QPoint(), window.size());
    area.moveCenter(over->geometry().center());
    // Placed explicitly, the window is not moved again when it is shown
    // (Qt's own placement guesses the frame before the desktop has made it).
    window.setGeometry(area);
}

} // namespace platform

/*
 * Keeps Qt's wait cursor up for an object's lifetime.
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

WaitCursor::WaitCursor(bool show) {
    if (show && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Qt stacks override cursors, so the destructor pops one only if this object pushed it.
        m_shown = true;
    }
}

WaitCursor::~WaitCursor() {
    if (m_shown && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform

#include "DialogWindow.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/WindowDefs.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace platform {

DialogWindow::DialogWindow(CDialog& dialog, QWidget* owner) : QDialog(owner), m_dialog(dialog) {}

namespace {

bool isAltSpace(const QKeyEvent* key) {
    return key->key() == Qt::Key_Space &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

} // namespace

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isAltSpace(static_cast<QKeyEvent*>(event))) {
        m_dialog.ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) {
            m_dialog.handleEnter();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (mods == Qt::NoModifier) {
            m_dialog.SendCommand(IDCANCEL, BN_CLICKED);
            return;
        }
        break;
    case Qt::Key_Space:
        if (isAltSpace(event)) {
            m_dialog.ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    // The close box: the system command, whose default processing cancels.
    event->ignore();
    m_dialog.handleClose();
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_dialog.ShowSystemMenu(event->globalPos());
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    m_dialog.paintEvent(event);
}

void DialogWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        update();
    QDialog::changeEvent(event);
}

} // namespace platform

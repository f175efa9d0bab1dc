/*
 * Translates Qt events into calls on the CDialog. Keys arrive by two paths: through eventFilter
 * while a watched control has the focus, and through keyPressEvent when they reach the window
 * itself. Drags likewise come from either place and meet in handleDrag. Closing is only a request
 * to the dialog until setEnding has been called, after which the window really closes. Painting
 * goes to OnPaint, which can ask for the default painting while the event is under way.
 */
#include "DialogWindow.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/WindowDefs.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace platform {

DialogWindow::DialogWindow(CDialog& dialog, QWidget* owner) : QDialog(owner), m_dialog(dialog) {}

namespace {

// The keypad flag is masked out; any other modifier besides Alt, such as Shift, makes the test
// fail.
bool isAltSpace(const QKeyEvent* key) {
    return key->key() == Qt::Key_Space &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// The local files a drag carries; empty when it carries anything else.
std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // One remote URL empties the whole list, so a mixed drag is refused rather than delivered
        // in part.
        if (!url.isLocalFile())
            return {};
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

} // namespace

// Returning true keeps the event from the control. Here Alt+Space is tested before the
// accelerators, whereas keyPressEvent tries the accelerators first.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isAltSpace(key)) {
            m_dialog.ShowSystemMenu(ToPoint(mapToGlobal(QPoint(0, 0))));
            return true;
        }
        if (m_dialog.TranslateAccelerator(key->key(), int(key->modifiers())))
            return true;
    }
    // Files dropped on a control go to the dialog, not into an edit's text.
    if (m_dialog.AcceptsDroppedFiles() && handleDrag(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool DialogWindow::handleDrag(QObject* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives its drag enter and drag move events from QDropEvent, so this one cast serves
        // both cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (localFiles(drag->mimeData()).empty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> paths = localFiles(drop->mimeData());
        if (paths.empty())
            return false;
        drop->acceptProposedAction();
        // The dialog is told which widget took the drop: the window itself or the control under
        // the pointer.
        m_dialog.DropFiles(ToHwnd(qobject_cast<QWidget*>(target)), paths);
        return true;
    }
    default:
        return false;
    }
}

void DialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!handleDrag(this, event))
        QDialog::dragEnterEvent(event);
}

void DialogWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!handleDrag(this, event))
        QDialog::dragMoveEvent(event);
}

void DialogWindow::dropEvent(QDropEvent* event) {
    if (!handleDrag(this, event))
        QDialog::dropEvent(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries the keypad flag; without the mask it would not count as
    // unmodified. The accelerators still get the modifiers unmasked.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (m_dialog.TranslateAccelerator(event->key(), int(event->modifiers())))
        return;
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
            m_dialog.ShowSystemMenu(ToPoint(mapToGlobal(QPoint(0, 0))));
            return;
        }
        break;
    default:
        break;
    }
    // Calls QWidget and skips QDialog on purpose: QDialog's own handler would click a default
    // button on Enter and reject the dialog on Escape, past the dialog object's commands.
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
    m_dialog.ShowSystemMenu(ToPoint(event->globalPos()));
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    // The pointer is valid only during this call. defaultPaint() and painting() depend on it, so
    // it must be cleared before the event goes away.
    m_paintEvent = event;
    m_dialog.OnPaint();
    m_paintEvent = nullptr;
}

void DialogWindow::changeEvent(QEvent* event) {
    // Schedules a repaint so that OnPaint runs again after the window is minimized, maximized or
    // restored.
    if (event->type() == QEvent::WindowStateChange)
        update();
    QDialog::changeEvent(event);
}

} // namespace platform

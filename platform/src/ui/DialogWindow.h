#pragma once
// The Qt window of a CDialog: passes keys, closing, context menus and
// painting on to the dialog object.

#include <QDialog>

namespace platform {

class CDialog;

class DialogWindow : public QDialog {
public:
    DialogWindow(CDialog& dialog, QWidget* owner);

    // The dialog object is ending the run: let the window close.
    void setEnding(bool ending) { m_ending = ending; }
    // The default painting of the paint event under way, if any.
    void defaultPaint() {
        if (m_paintEvent != nullptr)
            QDialog::paintEvent(m_paintEvent);
    }
    // Whether a paint event is under way (a painter may be opened).
    bool painting() const { return m_paintEvent != nullptr; }

    // Lets the window see keys that its controls would take first (Alt+Space
    // opens the system menu whichever control has the focus).
    void watchControl(QWidget* control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A drag of local files over `target`: accepted, and on the drop handed
    // to the dialog. False for anything else, which goes its usual way.
    bool handleDrag(QObject* target, QEvent* event);

    CDialog& m_dialog;
    bool m_ending = false;
    QPaintEvent* m_paintEvent = nullptr; // while OnPaint runs
};

} // namespace platform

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
    void defaultPaint(QPaintEvent* event) { QDialog::paintEvent(event); }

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

private:
    CDialog& m_dialog;
    bool m_ending = false;
};

} // namespace platform

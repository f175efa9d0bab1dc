#pragma once
// The real progress window: a QProgressDialog that appears after a delay,
// centred over its owner's window, over an application-wide filter that
// drops the user's input to every other window while the work runs, so that
// nothing typed during it lands in a field afterwards. Its own input passes:
// Cancel, Escape, Space or Enter on the button, and the close request, which
// cancels too.

#include "platform/ui/UiHost.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressDialog;

namespace platform {

class QtProgressWindow : public QObject, public ProgressWindow {
public:
    QtProgressWindow(QWidget* owner, const std::string& title, unsigned delayMs);
    ~QtProgressWindow() override;

    bool Update(const std::string& text, std::uint64_t done, std::uint64_t total) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether `receiver` is the progress window, its QWindow or an object
    // inside it (a button, the Escape shortcut).
    bool isOwn(QObject* receiver) const;
    // Makes the window, with `label`, centred over the owner's window.
    void show(const QString& label);

    QPointer<QWidget> m_owner;
    QString m_title;
    unsigned m_delayMs;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    QProgressDialog* m_dialog = nullptr;
    bool m_cancelled = false;
};

} // namespace platform

#pragma once
// The real progress window: a QProgressDialog that appears after a delay,
// over an application-wide filter that drops the user's input to every
// other window while the work runs, so that nothing typed during it lands
// in a field afterwards.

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
    void show();

    QPointer<QWidget> m_owner;
    QString m_title;
    unsigned m_delayMs;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    QProgressDialog* m_dialog = nullptr;
    bool m_cancelled = false;
};

} // namespace platform

/*
 * Lets another process follow and steer one window over the standard streams. An event filter on
 * the native window reports its first exposure, and a notifier on standard input turns a command
 * into posted key events. Both hang on one object that the window owns, so they end with it.
 */
#include "RemoteControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

class RemoteControl : public QObject {
public:
    explicit RemoteControl(QWidget* window) : QObject(window), m_window(window) {
        m_window->winId(); // the native window exists from here on
        m_window->windowHandle()->installEventFilter(this);
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] { readLine(input); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_told && event->type() == QEvent::Expose && m_window->windowHandle()->isExposed()) {
            m_told = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void readLine(QSocketNotifier* input) {
        // One byte more than is read, so the text stays zero-terminated for the comparison.
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            // At end of input the descriptor stays readable, so the notifier would otherwise fire
            // without pause.
            input->setEnabled(false);
            return;
        }
        if (std::strncmp(line, "escape", 6) == 0 && m_window != nullptr) {
            QWidget* target = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
            // The event queue takes ownership of posted events, which is why they are made with
            // new.
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    }

    QPointer<QWidget> m_window;
    bool m_told = false;
};

} // namespace

void AttachRemoteControl(QWidget* window) {
    // Stays set after the window is gone, so a later dialog does not attach a second reader.
    static bool attached = false;
    if (attached || window == nullptr || std::getenv("TESSALY_REMOTE_CONTROL") == nullptr)
        return;
    attached = true;
    new RemoteControl(window);
}

} // namespace platform

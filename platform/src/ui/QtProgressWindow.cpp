#include "QtProgressWindow.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>

namespace platform {

namespace {

// Events are let through this often while the work runs, so the windows
// repaint and Cancel answers without slowing the work down.
constexpr qint64 kEventsEveryMs = 15;
// QProgressDialog counts in int; the bytes are shown in thousandths.
constexpr int kSteps = 1000;

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

QtProgressWindow::QtProgressWindow(QWidget* owner, const std::string& title, unsigned delayMs)
    : m_owner(owner), m_title(QString::fromStdString(title)), m_delayMs(delayMs) {
    m_started.start();
    m_lastEvents.start();
    qApp->installEventFilter(this);
}

QtProgressWindow::~QtProgressWindow() {
    qApp->removeEventFilter(this);
    delete m_dialog;
}

bool QtProgressWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type()))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inDialog = m_dialog != nullptr && widget != nullptr &&
                          (widget == m_dialog || m_dialog->isAncestorOf(widget)) &&
                          event->type() != QEvent::Close;
    if (inDialog)
        return false;
    // A window asked to close says no, rather than closing unasked.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

void QtProgressWindow::show() {
    m_dialog = new QProgressDialog(m_owner);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setRange(0, kSteps);
    m_dialog->setMinimumWidth(360);
    QObject::connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    m_dialog->show();
}

bool QtProgressWindow::Update(const std::string& text, std::uint64_t done, std::uint64_t total) {
    if (m_cancelled)
        return false;
    bool shown = false;
    if (m_dialog == nullptr && m_started.elapsed() >= qint64(m_delayMs)) {
        show();
        shown = true;
    }
    if (m_dialog != nullptr) {
        const QLocale locale(QLocale::English);
        QString label = QString::fromStdString(text);
        if (total != 0) {
            label +=
                QStringLiteral("\n%1 of %2 bytes")
                    .arg(locale.toString(qulonglong(done)), locale.toString(qulonglong(total)));
            m_dialog->setValue(int(std::min<std::uint64_t>(done, total) * kSteps / total));
        }
        m_dialog->setLabelText(label);
    }
    if (shown || m_lastEvents.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        m_lastEvents.restart();
    }
    return !m_cancelled;
}

} // namespace platform

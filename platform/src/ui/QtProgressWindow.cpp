#include "QtProgressWindow.h"

#include "WindowPlacement.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QWindow>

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

QString labelOf(const std::string& text, std::uint64_t done, std::uint64_t total) {
    QString label = QString::fromStdString(text);
    if (total != 0) {
        const QLocale locale(QLocale::English);
        label += QStringLiteral("\n%1 of %2 bytes")
                     .arg(locale.toString(qulonglong(done)), locale.toString(qulonglong(total)));
    }
    return label;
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

bool QtProgressWindow::isOwn(QObject* receiver) const {
    if (m_dialog == nullptr)
        return false;
    // Real input reaches a top-level window's QWindow before any widget in
    // it; a shortcut (Escape) reaches the QShortcut the dialog owns.
    if (auto* window = qobject_cast<QWindow*>(receiver))
        return window == m_dialog->windowHandle();
    for (QObject* object = receiver; object != nullptr; object = object->parent())
        if (object == m_dialog)
            return true;
    return false;
}

bool QtProgressWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type()))
        return false;
    if (event->type() == QEvent::Close) {
        // The progress window's close request is Cancel; it stays up until
        // the work has stopped. Any other window asked to close says no,
        // rather than closing unasked.
        if (isOwn(watched))
            m_cancelled = true;
        event->ignore();
        return true;
    }
    return !isOwn(watched);
}

void QtProgressWindow::show(const QString& label) {
    m_dialog = new QProgressDialog(m_owner);
    m_dialog->setWindowTitle(m_title);
    // A title and a close box (which cancels), as a dialog has.
    m_dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setRange(0, kSteps);
    m_dialog->setMinimumWidth(360);
    QObject::connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    // Sized for its text before it is placed, so that it is centred as it
    // will be drawn.
    m_dialog->setLabelText(label);
    CentreOverOwner(*m_dialog, m_owner);
    m_dialog->show();
}

bool QtProgressWindow::Update(const std::string& text, std::uint64_t done, std::uint64_t total) {
    if (m_cancelled)
        return false;
    bool shown = false;
    if (m_dialog == nullptr && m_started.elapsed() >= qint64(m_delayMs)) {
        show(labelOf(text, done, total));
        shown = true;
    }
    if (m_dialog != nullptr) {
        if (total != 0)
            m_dialog->setValue(int(std::min<std::uint64_t>(done, total) * kSteps / total));
        const QSize before = m_dialog->size();
        m_dialog->setLabelText(labelOf(text, done, total));
        // A longer text widens the window; it stays centred.
        if (m_dialog->size() != before)
            CentreOverOwner(*m_dialog, m_owner);
    }
    if (shown || m_lastEvents.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        m_lastEvents.restart();
    }
    return !m_cancelled;
}

} // namespace platform

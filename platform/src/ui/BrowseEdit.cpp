/*
 * Puts a small "..." push button at the right end of a dialog's line edit and, when it is clicked,
 * runs the host's open-file dialog and writes the chosen path into the edit. Attach does the
 * wiring and needs the dialog's edit to exist already. After that an event filter copies the
 * edit's enabled and shown state to the button. Both widgets are held through QPointer, so each
 * reads as null once Qt has destroyed it.
 */
#include "platform/ui/BrowseEdit.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/UiHost.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace platform {

struct BrowseEdit::Controls {
    QPointer<QLineEdit> edit;
    QPointer<QPushButton> button;
};

namespace {

// Keeps the button enabled and shown exactly when its edit is.
class FollowEdit : public QObject {
public:
    // The filter is a child of the button, so it is deleted with it and m_button cannot dangle.
    FollowEdit(QLineEdit* edit, QPushButton* button) : QObject(button), m_button(button) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* edit = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::EnabledChange:
            m_button->setEnabled(edit->isEnabled());
            break;
        case QEvent::ShowToParent:
            m_button->show();
            break;
        case QEvent::HideToParent:
            m_button->hide();
            break;
        default:
            break;
        }
        // False lets the edit still handle the event itself.
        return false;
    }

private:
    QPushButton* m_button;
};

// Where the file dialog starts for the edit's text.
void startingPoint(const QString& text, FileDialogRequest& request) {
    if (text.isEmpty())
        return;
    // A folder opens as itself, a file opens its folder with the file preset, and a path that does
    // not exist leaves the request unchanged.
    const QFileInfo info(text);
    if (info.isDir()) {
        request.initialDir = info.absoluteFilePath().toStdString();
    } else if (info.exists()) {
        request.initialDir = info.absolutePath().toStdString();
        request.initialFile = info.absoluteFilePath().toStdString();
    }
}

} // namespace

BrowseEdit::BrowseEdit() : m_controls(std::make_unique<Controls>()) {}

BrowseEdit::~BrowseEdit() {
    // A button that outlives this object must not call back into it.
    if (m_controls->button != nullptr)
        QObject::disconnect(m_controls->button, &QPushButton::clicked, nullptr, nullptr);
}

BOOL BrowseEdit::Attach(int id, CDialog& dialog) {
    auto* edit = qobject_cast<QLineEdit*>(ToWidget(dialog.GetDlgItem(id)));
    const int buttonId = dialog.UnusedControlId();
    if (edit == nullptr || buttonId == 0)
        return FALSE;
    const QRect old = edit->geometry();
    // The edit gives up 26 pixels, 25 for the button and 1 for a gap. An edit at x 10 and 100 wide
    // now covers 10 to 83, and the button 85 to 109.
    edit->resize(old.width() - 26, old.height());
    auto* button = new QPushButton(QStringLiteral("..."), edit->parentWidget());
    button->setGeometry(old.right() + 1 - 25, old.top(), 25, old.height());
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(true);
    button->setEnabled(edit->isEnabled());
    // isHidden rather than isVisible: a child of a dialog not yet shown is never visible.
    button->setVisible(!edit->isHidden());
    new FollowEdit(edit, button);
    // The button goes with its edit.
    QObject::connect(edit, &QObject::destroyed, button, [button] { delete button; });
    QObject::connect(button, &QPushButton::clicked, button, [this] { Browse(); });
    dialog.AddControl(buttonId, ToHwnd(button), id);
    m_controls->edit = edit;
    m_controls->button = button;
    m_buttonId = buttonId;
    return TRUE;
}

HWND BrowseEdit::Edit() const {
    return ToHwnd(m_controls->edit.data());
}

HWND BrowseEdit::Button() const {
    return ToHwnd(m_controls->button.data());
}

void BrowseEdit::Browse() {
    const QPointer<QLineEdit>& edit = m_controls->edit;
    if (edit == nullptr)
        return;
    FileDialogRequest request;
    request.owner = ToHwnd(edit->window());
    request.title = Title;
    request.filter = Filter;
    startingPoint(edit->text(), request);
    const QString cwd = QDir::currentPath();
    auto chosen = Host().GetOpenFileName(request);
    // Restored so that relative paths keep their meaning whatever the file dialog did to the
    // working directory.
    QDir::setCurrent(cwd);
    // The edit may have been destroyed while the file dialog was open, so it is tested again.
    if (chosen && edit != nullptr)
        edit->setText(QString::fromStdString(*chosen));
}

} // namespace platform

#include "platform/ui/BrowseEdit.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/UiHost.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

namespace {

// Keeps the button enabled and shown exactly when its edit is.
class FollowEdit : public QObject {
public:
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
        return false;
    }

private:
    QPushButton* m_button;
};

// Where the file dialog starts for the edit's text.
void startingPoint(const QString& text, FileDialogRequest& request) {
    if (text.isEmpty())
        return;
    const QFileInfo info(text);
    if (info.isDir()) {
        request.initialDir = info.absoluteFilePath().toStdString();
    } else if (info.exists()) {
        request.initialDir = info.absolutePath().toStdString();
        request.initialFile = info.absoluteFilePath().toStdString();
    }
}

} // namespace

BrowseEdit::BrowseEdit() = default;

BrowseEdit::~BrowseEdit() {
    // A button that outlives this object must not call back into it.
    if (m_button != nullptr)
        QObject::disconnect(m_button, &QPushButton::clicked, nullptr, nullptr);
}

BOOL BrowseEdit::Attach(int id, CDialog& dialog) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    const int buttonId = dialog.UnusedControlId();
    if (edit == nullptr || buttonId == 0)
        return FALSE;
    const QRect old = edit->geometry();
    edit->resize(old.width() - 26, old.height());
    auto* button = new QPushButton(QStringLiteral("..."), edit->parentWidget());
    button->setGeometry(old.right() + 1 - 25, old.top(), 25, old.height());
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(true);
    button->setEnabled(edit->isEnabled());
    button->setVisible(!edit->isHidden());
    new FollowEdit(edit, button);
    // The button goes with its edit.
    QObject::connect(edit, &QObject::destroyed, button, [button] { delete button; });
    QObject::connect(button, &QPushButton::clicked, button, [this] { Browse(); });
    dialog.AddControl(buttonId, button, id);
    m_edit = edit;
    m_button = button;
    m_buttonId = buttonId;
    return TRUE;
}

void BrowseEdit::Browse() {
    if (m_edit == nullptr)
        return;
    FileDialogRequest request;
    request.owner = m_edit->window();
    request.title = Title;
    request.filter = Filter;
    startingPoint(m_edit->text(), request);
    const QString cwd = QDir::currentPath();
    auto chosen = Host().GetOpenFileName(request);
    QDir::setCurrent(cwd);
    if (chosen && m_edit != nullptr)
        m_edit->setText(QString::fromStdString(*chosen));
}

} // namespace platform

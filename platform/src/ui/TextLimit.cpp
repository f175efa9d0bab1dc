#include "TextLimit.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/QtBackEnd.h"

#include <QLineEdit>
#include <QValidator>

namespace platform {

namespace {

// Judges only the length (unlike QLineEdit::setMaxLength, which cuts). QLineEdit undoes an edit
// that turns acceptable text into invalid text, and never judges text set by setText, which is
// exactly a limit for typing alone.
class LengthValidator : public QValidator {
public:
    LengthValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() > m_limit ? Invalid : Acceptable;
    }
    int limit() const { return m_limit; }

private:
    int m_limit;
};

} // namespace

void LimitTyping(CDialog& dialog, int id, int limit) {
    auto* edit = qobject_cast<QLineEdit*>(ToWidget(dialog.GetDlgItem(id)));
    if (edit == nullptr)
        return;
    const QValidator* old = edit->validator();
    edit->setValidator(limit > 0 ? new LengthValidator(limit, edit) : nullptr);
    delete old;
}

bool BeginsWithNoCase(const std::string& text, const std::string& prefix) {
    return QString::fromStdString(text).startsWith(QString::fromStdString(prefix),
                                                   Qt::CaseInsensitive);
}

} // namespace platform

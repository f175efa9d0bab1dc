/*
 * Carries out the program's requests for user interaction with Qt's widgets and turns the answers
 * back into Win32-style ids, paths and command numbers. Message boxes, file dialogs and menus live
 * on the stack and block in exec until the user answers. Timers outlast the call that starts them:
 * m_timers holds them by dialog and id until they are stopped. One shared instance, handed out by
 * detail::RealHost, keeps that table for the whole process.
 */
#include "QtUiHost.h"

#include "RealHost.h"
#include "QtProgressWindow.h"
#include "WindowPlacement.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/WindowDefs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace platform {

namespace {

// The least width of a message box that tells a detail, in pixels.
constexpr int kDetailWidth = 420;

QMessageBox::Icon iconOf(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons of an MB_ type, with the id each answers.
std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(UINT flags) {
    // The Save and Apply types answer IDYES and IDNO just as the Yes/No types do, so a caller
    // tests the same ids whatever the buttons say. An unknown type gets a lone OK.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_SAVEDISCARDCANCEL:
        return {{QMessageBox::Save, IDYES},
                {QMessageBox::Discard, IDNO},
                {QMessageBox::Cancel, IDCANCEL}};
    case MB_APPLYDISCARDCANCEL:
        return {{QMessageBox::Apply, IDYES},
                {QMessageBox::Discard, IDNO},
                {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

std::optional<std::string> runFileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(ToWidget(request.owner), QString::fromStdString(request.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ToNameFilters(ParseFileFilter(request.filter));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.initialDir.empty())
        dialog.setDirectory(QString::fromStdString(request.initialDir));
    // Selected after the directory is set, so that a bare file name is looked up in that
    // directory.
    if (!request.initialFile.empty())
        dialog.selectFile(QString::fromStdString(request.initialFile));
    // Cancelling and an empty selection look the same to the caller.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Both file modes used here allow a single file, so the first one is the whole answer.
    return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

} // namespace

// An entry "Logs" with the patterns "*.log" and "*.txt" becomes "Logs(*.log *.txt)". No space goes
// before the parenthesis, since it would stay behind the description once the patterns are hidden.
QStringList ToNameFilters(const std::vector<FileFilterEntry>& entries) {
    QStringList filters;
    for (const FileFilterEntry& e : entries) {
        QStringList patterns;
        for (const std::string& p : e.patterns)
            patterns << (p == "*.*" ? QStringLiteral("*") : QString::fromStdString(p));
        filters << QString::fromStdString(e.description) + QLatin1Char('(') +
                       patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

int QtUiHost::MessageBox(HWND ownerWindow, const std::string& text, const std::string& caption,
                         UINT flags, const std::string& detail) {
    QWidget* owner = ToWidget(ownerWindow);
    QMessageBox box(iconOf(flags), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, owner);
    if (!detail.empty()) {
        box.setInformativeText(QString::fromStdString(detail));
        // Room for a path on one line: the box sizes itself to its main
        // text otherwise, and a short one would fold the detail at every
        // slash.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(
                new QSpacerItem(kDetailWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Remembers which id each button object stands for. The answer is found by comparing pointers,
    // so changing a label below does not affect it.
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (auto [button, id] : buttonsOf(flags)) {
        QPushButton* added = box.addButton(button);
        // Alt+S (or Alt+A) and Alt+D answer the question before changes are lost.
        if (button == QMessageBox::Save)
            added->setText(QStringLiteral("&Save"));
        else if (button == QMessageBox::Discard)
            added->setText(QStringLiteral("&Discard"));
        else if (button == QMessageBox::Apply)
            added->setText(QStringLiteral("&Apply"));
        answers.emplace_back(added, id);
    }
    // Placed last, because the texts and buttons decide the size that the centring needs.
    CentreOverOwner(box, owner);
    box.exec();
    for (auto [button, id] : answers)
        if (box.clickedButton() == button)
            return id;
    // Closed without a button: the Cancel answer where there is one.
    return answers.size() > 1 ? IDCANCEL : IDOK;
}

std::optional<std::string> QtUiHost::GetOpenFileName(const FileDialogRequest& request) {
    return runFileDialog(request, false);
}

std::optional<std::string> QtUiHost::GetSaveFileName(const FileDialogRequest& request) {
    return runFileDialog(request, true);
}

// Returns the id of the chosen item, or 0 when the menu is dismissed. An item with id 0 could
// therefore not be told from no choice.
UINT QtUiHost::TrackPopupMenu(HWND owner, const std::vector<MenuItem>& items,
                              const POINT& globalPos) {
    QMenu menu(ToWidget(owner));
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setEnabled(item.enabled);
        // The id travels with the action, so the choice needs no lookup in `items` after exec.
        action->setData(item.id);
    }
    QAction* chosen = menu.exec(ToQPoint(globalPos));
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

std::unique_ptr<ProgressWindow> QtUiHost::BeginProgress(HWND owner, const std::string& title,
                                                        unsigned delayMs) {
    return std::make_unique<QtProgressWindow>(ToWidget(owner), title, delayMs);
}

// The dialog runs its own loop; going through the host lets another installed host answer in its
// place.
int QtUiHost::RunModal(CDialog& dialog) {
    return dialog.RunModalLoop();
}

// Starts the timer `id` of `dialog`, or restarts it with a new interval if it is already there.
// The timeout handler keeps a reference to the dialog, so the dialog must outlive the timer. An
// interval of 0 runs at 10 ms, and the upper bound keeps the cast to int from overflowing.
bool QtUiHost::StartTimer(CDialog& dialog, UINT id, UINT ms) {
    QWidget* window = ToWidget(dialog.Window());
    if (window == nullptr)
        return false;
    // A reference into the map: a first start creates a null entry that is filled in below. A
    // restart finds the existing QTimer and makes no second connection, which would dispatch each
    // tick twice. The window is checked beforehand so that a failed start leaves no entry.
    QTimer*& timer = m_timers[{&dialog, id}];
    if (timer == nullptr) {
        // The window owns the timer as its parent, but the map holds a plain pointer and is not
        // told when the window deletes it. Stop the timers before the window is destroyed.
        timer = new QTimer(window);
        QObject::connect(timer, &QTimer::timeout, window,
                         [&dialog, id] { dialog.DispatchTimer(id); });
    }
    // As on the desktop: at least 10 ms, at most 0x7FFFFFFF.
    timer->start(int(std::clamp<UINT>(ms, 10, 0x7FFFFFFF)));
    return true;
}

bool QtUiHost::StopTimer(CDialog& dialog, UINT id) {
    auto it = m_timers.find({&dialog, id});
    if (it == m_timers.end())
        return false;
    // Deleting the timer also ends its connection, so this id is not dispatched again until a new
    // start.
    delete it->second;
    m_timers.erase(it);
    return true;
}

void QtUiHost::StopAllTimers(CDialog& dialog) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == &dialog) {
            delete it->second;
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // steps forward itself just in the other branch.
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool QtUiHost::OpenDocument(const std::string& path) {
    // Built as a local file URL, so that characters such as # in a file name are not read as URL
    // syntax. The result tells whether Qt could hand the document on, not whether it was shown.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

UiHost& detail::RealHost() {
    // Made on first use, so it does not depend on the order in which static objects are set up.
    static QtUiHost real;
    return real;
}

std::string AppName() {
    // Just the last extension is dropped: "viewer.exe" gives "viewer", and "my.viewer.exe" gives
    // "my.viewer".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

} // namespace platform

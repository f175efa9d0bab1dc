// The test driver on the Qt back end: QTest's key and mouse events on the
// widgets behind the handles.
#include "support/UiDriver.h"

#include "platform/ui/QtBackEnd.h"
#include "support/KeyChord.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <stdexcept>

namespace testsupport {

using platform::HWND;
using platform::ToWidget;

namespace {

// Handles reach their widgets through here, so a handle with no widget behind it ends the test
// with an exception instead of a null dereference.
QWidget* widget(HWND window) {
    QWidget* w = ToWidget(window);
    if (w == nullptr)
        throw std::invalid_argument("no window to act on");
    return w;
}

// qobject_cast gives null for a widget of another class, so a handle to, say, a button throws here
// instead of being read as a list.
QListWidget* listOf(HWND list) {
    auto* box = qobject_cast<QListWidget*>(widget(list));
    if (box == nullptr)
        throw std::invalid_argument("not a list box");
    return box;
}

// The key starts as Key_unknown, and parseKeys takes a key that still has that value as a name it
// could not match.
struct KeyPress {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
};

KeyPress parseKeys(const std::string& keys) {
    const KeyChord chord = ParseKeyChord(keys);
    KeyPress press;
    press.modifiers.setFlag(Qt::ControlModifier, chord.ctrl);
    press.modifiers.setFlag(Qt::AltModifier, chord.alt);
    press.modifiers.setFlag(Qt::ShiftModifier, chord.shift);
    // Qt tells the keypad's keys apart by a modifier, not by a key code of their own.
    press.modifiers.setFlag(Qt::KeypadModifier, chord.keypad);
    static const std::pair<const char*, Qt::Key> named[] = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},   {"Escape", Qt::Key_Escape},
        {"Space", Qt::Key_Space},   {"Tab", Qt::Key_Tab},       {"Delete", Qt::Key_Delete},
        {"F1", Qt::Key_F1},         {"Menu", Qt::Key_Menu},
    };
    for (const auto& [name, key] : named)
        if (chord.key == name)
            press.key = key;
    // Qt numbers its letter keys in a row from Key_A, so "C" gives Key_A + 2, which is Key_C. A
    // lower-case letter matches neither the table nor this range and ends in the exception below.
    if (chord.key.size() == 1 && chord.key[0] >= 'A' && chord.key[0] <= 'Z')
        press.key = Qt::Key(Qt::Key_A + (chord.key[0] - 'A'));
    if (press.key == Qt::Key_unknown)
        throw std::invalid_argument("unknown key " + keys);
    return press;
}

} // namespace

// With no position given, QTest clicks the middle of the widget.
void Click(HWND control) {
    QTest::mouseClick(widget(control), Qt::LeftButton);
}

void ClickAt(HWND control, const platform::POINT& at) {
    QTest::mouseClick(widget(control), Qt::LeftButton, {}, platform::ToQPoint(at));
}

void RightClickAt(HWND window, const platform::POINT& at) {
    QWidget* w = widget(window);
    // The click goes to the QWindow, not to a widget, so Qt itself finds the child under the
    // point, as it does for a real mouse. The handle must therefore be a top-level window that has
    // been created, since windowHandle() is null for an ordinary child widget.
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, platform::ToQPoint(at));
}

void ClickListItem(HWND list, int index) {
    QListWidget* box = listOf(list);
    // visualItemRect answers in the viewport's coordinates, so the click below has to go to the
    // viewport and not to the list widget around it.
    const QPoint at = box->visualItemRect(box->item(index)).center();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
}

void DoubleClickListItem(HWND list, int index) {
    QListWidget* box = listOf(list);
    const QPoint at = box->visualItemRect(box->item(index)).center();
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
}

void Type(HWND control, const std::string& text) {
    QTest::keyClicks(widget(control), QString::fromStdString(text));
}

void PressKey(HWND target, const std::string& keys) {
    // The keys are parsed first, so an unknown name throws before the target gets an event.
    const KeyPress press = parseKeys(keys);
    QTest::keyClick(widget(target), press.key, press.modifiers);
}

void CloseWindow(HWND window) {
    // close() sends a close event that the window may refuse, so the window can still be open when
    // this returns.
    widget(window)->close();
}

// Plays a drag as two events over the same data: the enter event asks whether the files are
// welcome, and the drop follows only after a yes. Qt offers the enter event to the target and then
// to its parents, so a control's window can take files dropped on the control. `data` stays on the
// stack until both events have been handled.
bool DropFiles(HWND target, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    const QPoint at(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(target), &enter);
    if (!enter.isAccepted())
        return false; // the target refuses drops: no drop follows
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(target), &drop);
    return drop.isAccepted();
}

void SetEnabled(HWND control, bool enabled) {
    widget(control)->setEnabled(enabled);
}

void SetShown(HWND control, bool shown) {
    widget(control)->setVisible(shown);
}

void Destroy(HWND control) {
    // The destructor takes the widget out of its parent, so the parent does not delete it a second
    // time. The handle must not be used afterwards.
    delete widget(control);
}

bool FarEdgesFromSize() {
    return false;
}

platform::RECT ControlRect(HWND control) {
    // geometry() is relative to the parent, while the rect() used by ClientRect starts at 0,0.
    return platform::ToRect(widget(control)->geometry());
}

platform::RECT ClientRect(HWND window) {
    return platform::ToRect(widget(window)->rect());
}

bool IsEnabled(HWND control) {
    return widget(control)->isEnabled();
}

bool IsShown(HWND control) {
    // isHidden() looks at the widget's own state; isVisible() would also be false while its parent
    // is not on screen.
    return !widget(control)->isHidden();
}

HWND FocusedControl(HWND window) {
    // focusWidget() remembers the child that last took the focus inside the window, even when the
    // window is not the active one.
    return platform::ToHwnd(widget(window)->focusWidget());
}

HWND NextInTabOrder(HWND control) {
    return platform::ToHwnd(widget(control)->nextInFocusChain());
}

HWND Owner(HWND window) {
    return platform::ToHwnd(widget(window)->parentWidget());
}

// Tries the widget classes in turn and falls back on the window title. For a password edit this is
// the real text, where ShownText gives the mask characters.
std::string ControlText(HWND control) {
    QWidget* w = widget(control);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    return w->windowTitle().toStdString();
}

bool IsPasswordEdit(HWND edit) {
    auto* line = qobject_cast<QLineEdit*>(widget(edit));
    // A control that is not a line edit counts as no password edit rather than as an error.
    return line != nullptr && line->echoMode() == QLineEdit::Password;
}

std::string ShownText(HWND edit) {
    auto* line = qobject_cast<QLineEdit*>(widget(edit));
    return line == nullptr ? std::string() : line->displayText().toStdString();
}

std::string SelectedText(HWND edit) {
    auto* line = qobject_cast<QLineEdit*>(widget(edit));
    return line == nullptr ? std::string() : line->selectedText().toStdString();
}

std::size_t PushButtonCount(HWND window) {
    // findChildren searches the whole tree below the window, so buttons inside nested widgets
    // count, and hidden ones too.
    return std::size_t(widget(window)->findChildren<QPushButton*>().size());
}

std::string ProgramBaseName() {
    // completeBaseName cuts at the last dot only: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

} // namespace testsupport

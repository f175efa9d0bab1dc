/*
 * Builds a dialog from a template as a Qt window with a widget for each control, and lets callers
 * work on it by control id. createWindow sets up the window and calls createControls, which fills
 * m_controls in template order; radio groups, mnemonics, the first tab stop and id lookups all
 * depend on that order. Clicks, edits and selections come back through SendCommand, which passes
 * them to OnCommand while a window exists. RunModalLoop runs until the window is done and returns
 * the result that EndDialog recorded. PaintContext draws on the same window, but only while it is
 * painting.
 */
#include "platform/ui/Dialog.h"

#include "DialogWindow.h"
#include "LabelFit.h"
#include "RunningDialogs.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace platform {

// Pairs the template entry with its widget. The QPointer turns null if Qt deletes the widget
// first, while the layout stays readable, so code that walks the list tests the widget before
// using it.
struct CDialog::Control {
    ControlTemplate layout;
    QPointer<QWidget> widget;
};

// The Qt window is the dialog's window.
struct CDialog::NativeWindow : DialogWindow {
    using DialogWindow::DialogWindow;
};

namespace {

// The kinds are values within BS_TYPEMASK, not separate bits, so the masked style is compared
// whole.
bool isButtonKind(const ControlTemplate& c, DWORD kind) {
    return c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) == kind;
}

bool isRadio(const ControlTemplate& c) {
    return isButtonKind(c, BS_AUTORADIOBUTTON) || isButtonKind(c, BS_RADIOBUTTON);
}

bool isLabel(const ControlTemplate& c) {
    return c.kind == ControlKind::Static || isButtonKind(c, BS_GROUPBOX);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QWidget* makeButton(const ControlTemplate& c, QWidget* parent) {
    const QString text = qs(c.text);
    switch (c.style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_CHECKBOX:
        return new QCheckBox(text, parent);
    case BS_AUTORADIOBUTTON:
    case BS_RADIOBUTTON: {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false); // groups follow WS_GROUP, see onRadioClicked
        return radio;
    }
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(text, parent);
        // The box is a sibling of the controls inside its frame, not their parent, so mouse events
        // must pass through it to reach them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    default: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(true);
        button->setDefault((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return button;
    }
    }
}

QWidget* makeEdit(const ControlTemplate& c, QWidget* parent) {
    auto* edit = new QLineEdit(qs(c.text), parent);
    edit->setFrame((c.style & WS_BORDER) != 0);
    edit->setReadOnly((c.style & ES_READONLY) != 0);
    if (c.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* makeStatic(const ControlTemplate& c, QWidget* parent) {
    auto* label = new QLabel(parent);
    if ((c.style & SS_TYPEMASK) == SS_ICON) {
        // An icon label's text holds the icon's resource number in decimal: "128" loads icon 128.
        const QPixmap pixmap = IconPixmap(LoadIcon(UINT(std::atoi(c.text.c_str()))), 32);
        label->setPixmap(pixmap);
        return label;
    }
    label->setTextFormat(Qt::PlainText);
    label->setText(qs(c.text));
    label->setWordWrap(true);
    Qt::Alignment align = Qt::AlignLeft;
    if ((c.style & SS_TYPEMASK) == SS_CENTER)
        align = Qt::AlignHCenter;
    else if ((c.style & SS_TYPEMASK) == SS_RIGHT)
        align = Qt::AlignRight;
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

QWidget* makeListBox(const ControlTemplate& c, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape((c.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

QWidget* makeWidget(const ControlTemplate& c, QWidget* parent) {
    switch (c.kind) {
    case ControlKind::Button:
        return makeButton(c, parent);
    case ControlKind::Edit:
        return makeEdit(c, parent);
    case ControlKind::ListBox:
        return makeListBox(c, parent);
    case ControlKind::Static:
        break;
    }
    return makeStatic(c, parent);
}

// The text a label shows: a mnemonic's '&' is not drawn ("&&" shows one).
QString shownText(const ControlTemplate& c) {
    QString text = qs(c.text);
    if (c.style & SS_NOPREFIX)
        return text;
    // "&&" is parked as character 1 so that removing the single '&' does not touch it: "R&&D &x"
    // becomes "R\x01D &x", then "R\x01D x", and last "R&D x".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(1), QLatin1Char('&'));
}

// The width a label needs to show its longest line whole.
int textWidth(const QFontMetrics& metrics, const ControlTemplate& c) {
    int width = 0;
    for (const QString& line : shownText(c).split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line) + 1);
    return width;
}

// A control without WS_TABSTOP is skipped by the Tab key but can still take the focus by a click.
Qt::FocusPolicy focusPolicyOf(const ControlTemplate& c) {
    if (isLabel(c))
        return Qt::NoFocus;
    return (c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
}

} // namespace

CDialog::CDialog(UINT templateId, CDialog* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::CDialog(DialogTemplate dialog, CDialog* parent)
    : m_templateId(dialog.resourceId), m_parent(parent), m_given(std::move(dialog)) {}

CDialog::~CDialog() {
    // Does nothing when the window is already gone. Otherwise the timers stop while the window
    // still exists, and the dialog leaves the running list last.
    if (m_window != nullptr) {
        Host().StopAllTimers(*this);
        destroyWindow();
        detail::PopRunning(this);
    }
}

bool CDialog::createWindow(const DialogTemplate& dialog) {
    // Kept as a copy because createControls, OnSysCommand and FitTextHeight read it after this
    // point. Resetting m_ended and m_result keeps an earlier run from ending the next one.
    m_template = dialog;
    m_ended = false;
    m_result = 0;
    QWidget* owner = ToWidget(m_parent != nullptr ? m_parent->Window() : ActiveWindow());
    m_window = new NativeWindow(*this, owner);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialog.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // WS_CAPTION is made of two bits, one of which is WS_BORDER, so both must be present; a plain
    // border does not count as a caption.
    if ((dialog.style & WS_CAPTION) == WS_CAPTION) {
        if (dialog.style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (dialog.style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    m_window->setWindowFlags(flags);
    m_window->setWindowTitle(qs(dialog.caption));
    const QFont font = DialogFont(dialog);
    m_window->setFont(font);
    // Taken from the font the window has just been given, and set before the first MapDialogRect
    // call below.
    m_units = BaseUnitsOf(font);
    const QSize size = ToQRect(MapDialogRect(0, 0, dialog.cx, dialog.cy)).size();
    // Without a sizing frame the minimum and maximum size become equal. fitLabels and
    // FitTextHeight use that equality to recognise a fixed window.
    if (dialog.style & WS_THICKFRAME)
        m_window->resize(size);
    else
        m_window->setFixedSize(size);
    if (dialog.style & WS_SYSMENU)
        m_systemMenu = std::make_unique<SystemMenu>(dialog.style);
    createControls();
    return true;
}

// Works in two passes. The first creates all the widgets; the second connects signals and finds
// the control after each mnemonic label, for which it needs the complete list. As the template's
// texts are set before anything is connected, building the dialog sends no EN_CHANGE for them.
void CDialog::createControls() {
    m_controls.clear();
    for (const ControlTemplate& c : m_template->controls) {
        QWidget* w = makeWidget(c, m_window);
        w->setGeometry(ToQRect(MapDialogRect(c.x, c.y, c.cx, c.cy)));
        // The kind is tested as well because a button uses the same low style bits for its own
        // type.
        if ((c.style & SS_TYPEMASK) == SS_ICON && c.kind == ControlKind::Static)
            w->resize(32, 32); // an icon label takes the icon's size
        w->setFocusPolicy(focusPolicyOf(c));
        w->setEnabled((c.style & WS_DISABLED) == 0);
        w->setVisible((c.style & WS_VISIBLE) != 0);
        m_window->watchControl(w);
        m_controls.push_back({c, w});
    }
    fitLabels();
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const ControlTemplate& c = m_controls[i].layout;
        QWidget* w = m_controls[i].widget;
        if (isButtonKind(c, BS_GROUPBOX)) {
            w->lower(); // a frame behind the controls it surrounds
        } else if (isRadio(c)) {
            // Found by widget at click time: controls added later (a browse
            // button) move the ones after them in m_controls.
            QObject::connect(static_cast<QRadioButton*>(w), &QRadioButton::clicked, w, [this, w] {
                for (std::size_t j = 0; j < m_controls.size(); ++j)
                    if (m_controls[j].widget == w)
                        return onRadioClicked(j);
            });
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The id is copied into the handler, since c refers to an entry of m_controls and
            // those entries move when AddControl inserts one.
            const int id = c.id;
            QObject::connect(button, &QAbstractButton::clicked, w,
                             [this, id] { SendCommand(id, BN_CLICKED); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const int id = c.id;
            // textChanged also fires when the program changes the text, so SetDlgItemText can lead
            // to an EN_CHANGE; a handler that sets the text itself must expect to be entered
            // again.
            QObject::connect(edit, &QLineEdit::textChanged, w,
                             [this, id] { SendCommand(id, EN_CHANGE); });
        } else if (auto* list = qobject_cast<QListWidget*>(w); list && (c.style & LBS_NOTIFY)) {
            const int id = c.id;
            QObject::connect(list, &QListWidget::itemDoubleClicked, w,
                             [this, id] { SendCommand(id, LBN_DBLCLK); });
            // Follows the current row however it changes, so SetCurSel can send this command too,
            // not just the mouse or keyboard.
            QObject::connect(list, &QListWidget::currentRowChanged, w,
                             [this, id] { SendCommand(id, LBN_SELCHANGE); });
        } else if (auto* label = qobject_cast<QLabel*>(w);
                   label && !(c.style & SS_NOPREFIX) && c.text.find('&') != std::string::npos) {
            // "&x" marks a mnemonic that moves to the next control.
            for (std::size_t j = i + 1; j < m_controls.size(); ++j) {
                if (!isLabel(m_controls[j].layout)) {
                    label->setTextFormat(Qt::AutoText);
                    label->setBuddy(m_controls[j].widget);
                    break;
                }
            }
        }
    }
}

// Gathers the pixel rectangles of all controls and the width each text label needs, with 0 for
// anything else. FitLabels works on both lists, and its result is the window width to use. rects
// and needed must stay in the order of m_controls, because the results are applied by index.
void CDialog::fitLabels() {
    const QFontMetrics metrics(m_window->font());
    std::vector<RECT> rects;
    std::vector<int> needed;
    for (const Control& c : m_controls) {
        rects.push_back(ToRect(c.widget->geometry()));
        const bool label =
            c.layout.kind == ControlKind::Static && (c.layout.style & SS_TYPEMASK) != SS_ICON;
        needed.push_back(label ? textWidth(metrics, c.layout) : 0);
    }
    // Two horizontal dialog units, so the gap grows with the dialog's font.
    const int gap = ToQRect(MapDialogRect(0, 0, 2, 0)).width();
    const int width = FitLabels(rects, needed, m_window->width(), gap);
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].widget->geometry() != ToQRect(rects[i]))
            m_controls[i].widget->setGeometry(ToQRect(rects[i]));
    if (width == m_window->width())
        return;
    // A plain resize would be held at the old width by the fixed limits, so those are changed
    // instead.
    if (m_window->minimumWidth() == m_window->maximumWidth())
        m_window->setFixedWidth(width);
    else
        m_window->resize(width, m_window->height());
}

void CDialog::onRadioClicked(std::size_t index) {
    // An automatic radio button checks itself and unchecks every other one
    // of its group: the controls from the last WS_GROUP before it up to the
    // next WS_GROUP.
    std::size_t first = index;
    // With WS_GROUP on controls 2 and 5, a click on 3 steps back to 2, and the loop below covers
    // 2, 3 and 4 and stops at 5. If no earlier control has the style, the group starts at 0.
    while (first > 0 && !(m_controls[first].layout.style & WS_GROUP))
        --first;
    for (std::size_t j = first; j < m_controls.size(); ++j) {
        if (j > first && (m_controls[j].layout.style & WS_GROUP))
            break;
        // setChecked does not emit clicked, so changing the group here does not start this method
        // again.
        if (isButtonKind(m_controls[j].layout, BS_AUTORADIOBUTTON) && m_controls[j].widget)
            static_cast<QRadioButton*>(m_controls[j].widget.data())->setChecked(j == index);
    }
    // Sent last, so that OnCommand already sees the group's final state.
    SendCommand(m_controls[index].layout.id, BN_CLICKED);
}

// Deleting the window also deletes its child widgets. Once m_window is null, SendCommand and the
// other methods that test it do nothing.
void CDialog::destroyWindow() {
    m_accelerators.clear();
    m_systemMenu.reset();
    delete m_window;
    m_window = nullptr;
    m_controls.clear();
    m_template.reset();
}

void CDialog::focusFirstTabStop() {
    for (const Control& c : m_controls) {
        // isHidden is used because it also gives the right answer before the window is shown, when
        // no control is visible yet.
        if ((c.layout.style & WS_TABSTOP) && c.widget && c.widget->isEnabled() &&
            !c.widget->isHidden()) {
            GotoDlgCtrl(c.layout.id);
            return;
        }
    }
}

// Records the result before done, because done makes exec return and RunModalLoop then reads both
// members. Called before the loop starts, it makes RunModalLoop return the result without entering
// exec at all.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (m_window != nullptr) {
        m_window->setEnding(true);
        m_window->done(result);
    }
}

// Returns -1 when there is no window, otherwise the dialog's result.
int CDialog::RunModalLoop() {
    if (m_window == nullptr)
        return -1;
    if (!m_ended) {
        const int code = m_window->exec();
        if (!m_ended)
            m_result = code; // closed by the desktop without EndDialog
    }
    return m_result;
}

void CDialog::OnSysCommand(UINT id, LONG) {
    if (m_window == nullptr)
        return;
    // The low four bits are not part of the command: 0xF063 is reduced to 0xF060, which is
    // SC_CLOSE.
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        // Closing is only a request here: OnCommand receives IDCANCEL, and the window stays until
        // EndDialog is called.
        SendCommand(IDCANCEL, BN_CLICKED);
        break;
    case SC_MINIMIZE:
        m_window->showMinimized();
        break;
    case SC_MAXIMIZE:
        m_window->showMaximized();
        break;
    case SC_RESTORE:
        m_window->showNormal();
        break;
    case SC_MOVE:
        // The handle is null until Qt has created the native window.
        if (QWindow* handle = m_window->windowHandle())
            handle->startSystemMove();
        break;
    case SC_SIZE:
        if (QWindow* handle = m_window->windowHandle();
            handle && m_template && (m_template->style & WS_THICKFRAME))
            handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    default:
        break;
    }
}

void CDialog::OnPaint() {
    if (m_window != nullptr)
        m_window->defaultPaint();
}

// Takes a single key combination such as "Ctrl+S". A sequence of two, such as "Ctrl+K, Ctrl+C", is
// ignored, and so is text that gives no key. The window must exist, and destroyWindow empties the
// list, so accelerators have to be added again for each new window.
void CDialog::AddAccelerator(const std::string& keys, int id) {
    const QKeySequence sequence(QString::fromStdString(keys), QKeySequence::PortableText);
    if (m_window != nullptr && sequence.count() == 1)
        m_accelerators.emplace_back(sequence[0].toCombined(), id);
}

BOOL CDialog::TranslateAccelerator(int key, int modifiers) {
    // Key and modifiers occupy different bits of one number, as in the stored value. The keypad
    // flag is dropped so that keys on the numeric keypad match too.
    const int combined = key | (modifiers & ~Qt::KeypadModifier);
    for (const auto& [keys, id] : m_accelerators) {
        if (keys == combined) {
            SendCommand(id, BN_CLICKED);
            return TRUE;
        }
    }
    return FALSE;
}

void CDialog::DragAcceptFiles(BOOL accept) {
    m_acceptFiles = accept;
    if (m_window != nullptr)
        m_window->setAcceptDrops(accept != FALSE);
}

void CDialog::DropFiles(HWND targetWindow, const std::vector<std::string>& paths) {
    if (!m_acceptFiles || paths.empty())
        return;
    QWidget* target = ToWidget(targetWindow);
    // Stays 0 when the files were not dropped on one of the dialog's edit controls.
    int id = 0;
    for (const Control& c : m_controls)
        if (c.widget == target && qobject_cast<QLineEdit*>(target) != nullptr)
            id = c.layout.id;
    OnDropFiles(id, paths);
}

// The control signals connected in createControls end here, as do accelerators, Enter and
// SC_CLOSE. Without a window the command is dropped.
void CDialog::SendCommand(int id, UINT code) {
    if (m_window != nullptr)
        OnCommand(id, code);
}

void CDialog::RunWhenShown(std::function<void()> work) {
    // The zero delay runs the work once control is back in the event loop. With the window as
    // context, Qt discards the work if the window is destroyed first.
    if (m_window != nullptr)
        QTimer::singleShot(0, m_window, std::move(work));
}

// A focused push button takes Enter, even if it is disabled and so does nothing. Otherwise the
// first default button in the list decides, and again a disabled one swallows the key. IDOK is
// sent only when the dialog has no default button. The window must exist.
void CDialog::handleEnter() {
    if (auto* button = qobject_cast<QPushButton*>(m_window->focusWidget())) {
        if (button->isEnabled())
            button->click();
        return;
    }
    for (const Control& c : m_controls) {
        if (isButtonKind(c.layout, BS_DEFPUSHBUTTON)) {
            if (c.widget && c.widget->isEnabled())
                SendCommand(c.layout.id, BN_CLICKED);
            return;
        }
    }
    SendCommand(IDOK, BN_CLICKED);
}

void CDialog::handleClose() {
    OnSysCommand(SC_CLOSE, 0);
}

HWND CDialog::Window() const {
    return ToHwnd(m_window);
}

void CDialog::SetWindowText(const std::string& text) {
    if (m_window != nullptr)
        m_window->setWindowTitle(qs(text));
}

std::string CDialog::GetWindowText() const {
    return m_window != nullptr ? m_window->windowTitle().toStdString() : std::string();
}

BOOL CDialog::IsIconic() const {
    return m_window != nullptr && m_window->isMinimized();
}

RECT CDialog::GetClientRect() const {
    if (m_window == nullptr)
        return {};
    return {0, 0, LONG(m_window->width()), LONG(m_window->height())};
}

HICON CDialog::SetIcon(HICON icon, BOOL big) {
    // The slot is updated even without a window. The caller gets back the icon it held before.
    HICON& slot = big ? m_bigIcon : m_smallIcon;
    HICON previous = slot;
    slot = icon;
    if (m_window != nullptr) {
        QIcon combined = ToQIcon(m_bigIcon);
        // Each size of the small icon is added to the big one's images, so that Qt can pick the
        // best fit for each use.
        for (const QSize& size : ToQIcon(m_smallIcon).availableSizes())
            combined.addPixmap(IconPixmap(m_smallIcon, size.width()));
        m_window->setWindowIcon(combined);
    }
    return previous;
}

UINT CDialog::TrackPopupMenuBelow(int id, const std::vector<MenuItem>& items) {
    QWidget* control = ToWidget(GetDlgItem(id));
    if (control == nullptr)
        return 0;
    // The menu's origin is the control's bottom left corner in screen coordinates.
    return Host().TrackPopupMenu(Window(), items,
                                 ToPoint(control->mapToGlobal(QPoint(0, control->height()))));
}

// Makes a label tall enough for its current text and lengthens the window to match; controls below
// the label are not moved. The sizes start from the template, not from the last result, so a
// later, shorter text lets both shrink again, though never below the template's heights.
void CDialog::FitTextHeight(int id) {
    const Control* c = find(id);
    auto* label = c != nullptr ? qobject_cast<QLabel*>(c->widget.data()) : nullptr;
    if (label == nullptr || m_window == nullptr || !m_template)
        return;
    const QRect given =
        ToQRect(MapDialogRect(c->layout.x, c->layout.y, c->layout.cx, c->layout.cy));
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    label->resize(label->width(), std::max(given.height(), needed));
    const int templateHeight =
        ToQRect(MapDialogRect(0, 0, m_template->cx, m_template->cy)).height();
    // The space below the label in the template. With a template height of 200 and a label at y 20
    // and 30 high, the margin is 150; if the text needs 50, the window becomes 20 + 50 + 150 = 220
    // high.
    const int margin = std::max(0, templateHeight - (given.y() + given.height()));
    const int height = std::max(templateHeight, label->y() + label->height() + margin);
    if (m_window->minimumHeight() == m_window->maximumHeight())
        m_window->setFixedHeight(height);
    else
        m_window->resize(m_window->width(), height);
}

// IDC_STATIC is shared by labels that need no id of their own, so it never finds one. For any
// other id the first entry whose widget still exists wins. The pointer is good only until
// m_controls changes.
const CDialog::Control* CDialog::find(int id) const {
    if (id == IDC_STATIC)
        return nullptr;
    for (const Control& c : m_controls)
        if (c.layout.id == id && c.widget)
            return &c;
    return nullptr;
}

HWND CDialog::GetDlgItem(int id) const {
    const Control* c = find(id);
    return ToHwnd(c != nullptr ? c->widget.data() : nullptr);
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    QWidget* w = ToWidget(GetDlgItem(id));
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(qs(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(qs(text));
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(qs(text));
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(qs(text));
}

std::string CDialog::GetDlgItemText(int id) const {
    QWidget* w = ToWidget(GetDlgItem(id));
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title().toStdString();
    return {};
}

void CDialog::CheckDlgButton(int id, UINT check) {
    QWidget* w = ToWidget(GetDlgItem(id));
    // Tested before the general button case, because a check box is a QAbstractButton too and only
    // this branch can set the third state.
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // The third state is enabled only while it is in use, so after 0 or 1 the user's clicks
        // switch between just two states.
        box->setTristate(check == 2);
        box->setCheckState(check == 0 ? Qt::Unchecked
                                      : (check == 2 ? Qt::PartiallyChecked : Qt::Checked));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setChecked(check != 0);
    }
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    QWidget* w = ToWidget(GetDlgItem(id));
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->checkState() == Qt::Checked ? 1 : (box->checkState() == Qt::Unchecked ? 0 : 2);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isChecked() ? 1 : 0;
    return 0;
}

void CDialog::GotoDlgCtrl(int id) {
    QWidget* w = ToWidget(GetDlgItem(id));
    if (w == nullptr)
        return;
    w->setFocus(Qt::TabFocusReason);
    // With the whole text selected, typing replaces it, which suits DataExchange when it sends the
    // user back to a refused field.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
}

int CDialog::GetFocusId() const {
    if (m_window == nullptr)
        return 0;
    QWidget* focus = m_window->focusWidget();
    // A focused widget that is not in m_controls gives 0, the same as no focus.
    for (const Control& c : m_controls)
        if (c.widget && c.widget == focus)
            return c.layout.id;
    return 0;
}

int CDialog::AddString(int listId, const std::string& text) {
    auto* list = qobject_cast<QListWidget*>(ToWidget(GetDlgItem(listId)));
    if (list == nullptr)
        return -1;
    const QString item = qs(text);
    int row = list->count();
    // Keeps a sorted list in order without regard to case, and puts equal items after the ones
    // already there: adding "pear" to "apple", "Pear" passes both and returns row 2. The lookup
    // cannot fail here, as the same id has just given the list.
    if (find(listId)->layout.style & LBS_SORT) {
        row = 0;
        while (row < list->count() &&
               QString::compare(list->item(row)->text(), item, Qt::CaseInsensitive) <= 0)
            ++row;
    }
    list->insertItem(row, item);
    return row;
}

int CDialog::GetCount(int listId) const {
    auto* list = qobject_cast<QListWidget*>(ToWidget(GetDlgItem(listId)));
    return list != nullptr ? list->count() : 0;
}

std::string CDialog::GetListText(int listId, int index) const {
    auto* list = qobject_cast<QListWidget*>(ToWidget(GetDlgItem(listId)));
    if (list == nullptr || index < 0 || index >= list->count())
        return {};
    return list->item(index)->text().toStdString();
}

int CDialog::GetCurSel(int listId) const {
    auto* list = qobject_cast<QListWidget*>(ToWidget(GetDlgItem(listId)));
    // Asks for the selection rather than the current row, because a row can be current without
    // being selected.
    if (list == nullptr || list->selectedItems().isEmpty())
        return -1;
    return list->row(list->selectedItems().front());
}

void CDialog::SetCurSel(int listId, int index) {
    auto* list = qobject_cast<QListWidget*>(ToWidget(GetDlgItem(listId)));
    if (list == nullptr)
        return;
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        // The current row is reset along with the selection; otherwise choosing the same row again
        // would not count as a change and would send no LBN_SELCHANGE.
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(index);
}

// Registers an existing widget as a push button with a tab stop, so that lookups by id and by
// focus find it. It goes right behind the control named by after, or at the end when after is 0 or
// unknown. Inserting shifts the later entries, so indexes and pointers into m_controls must not be
// kept across this call.
void CDialog::AddControl(int id, HWND control, int after) {
    QWidget* widget = ToWidget(control);
    ControlTemplate layout;
    layout.kind = ControlKind::Button;
    layout.id = id;
    layout.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    auto at = m_controls.end();
    if (after != 0) {
        at = std::find_if(m_controls.begin(), m_controls.end(),
                          [after](const Control& c) { return c.layout.id == after; });
        if (at != m_controls.end()) {
            // Keeps Qt's Tab order in step with the position in the list.
            QWidget::setTabOrder(at->widget, widget);
            ++at;
        }
    }
    if (m_window != nullptr)
        m_window->watchControl(widget);
    m_controls.insert(at, Control{layout, widget});
}

HWND CDialog::ClientArea() const {
    return ToHwnd(m_window);
}

void CDialog::PlaceChild(HWND childWindow, const RECT& pixels) {
    QWidget* child = ToWidget(childWindow);
    if (m_window == nullptr || child == nullptr)
        return;
    // The window now owns the child and deletes it with itself. setParent also hides a widget,
    // which is why show follows.
    child->setParent(m_window);
    // right and bottom are exclusive: left 10 and right 110 give a width of 100.
    child->setGeometry(pixels.left, pixels.top, pixels.right - pixels.left,
                       pixels.bottom - pixels.top);
    child->show();
    child->raise();
}

struct PaintContext::Painter : QPainter {
    using QPainter::QPainter;
};

PaintContext::PaintContext(CDialog& dialog) : m_dialog(dialog) {
    // Qt allows painting on a widget only during its paint event. At any other time m_painter
    // stays null and the drawing methods do nothing.
    if (dialog.m_window != nullptr && dialog.m_window->painting())
        m_painter = std::make_unique<Painter>(dialog.m_window);
}

PaintContext::~PaintContext() = default;

void PaintContext::EraseIconBackground() {
    if (m_painter)
        m_painter->fillRect(m_dialog.m_window->rect(), m_dialog.m_window->palette().window());
}

void PaintContext::DrawIcon(int x, int y, HICON icon) {
    if (m_painter && icon != nullptr)
        m_painter->drawPixmap(x, y, IconPixmap(icon, GetSystemMetrics(SM_CXICON)));
}

} // namespace platform

// The test driver on the Win32 back end: mouse and key messages posted to
// the windows behind the handles, then the thread's queue run the way the
// dialog's own loop runs it (IsDialogMessageW first, so that Tab, Return
// and Escape act as in a dialog), before the call returns.
#include "support/UiDriver.h"

#include <windows.h>

#include "platform/ui/Win32BackEnd.h"
#include "support/KeyChord.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

using platform::FromNative;
using platform::HWND;
using platform::ToNative;

namespace {

::HWND native(HWND window) {
    ::HWND h = ToNative(window);
    // IsWindow also catches a handle whose window has been destroyed since the test fetched it.
    if (h == nullptr || !::IsWindow(h))
        throw std::invalid_argument("no window to act on");
    return h;
}

std::wstring wide(const std::string& text) {
    // MultiByteToWideChar reports an error for a length of zero, so empty text is answered before
    // the call.
    if (text.empty())
        return {};
    // The first call only measures. As the length is passed explicitly, no terminator is counted:
    // the two UTF-8 bytes of "é" give n = 1.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    // Same two steps as in wide(): measure, then convert into a string of exactly that size.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

// Runs every message waiting in the thread's queue, as the modal loop does.
void pump(::HWND target) {
    ::HWND root = ::GetAncestor(target, GA_ROOT);
    MSG msg;
    // The null window filter takes messages for all of the thread's windows, so a dialog opened by
    // the click is served as well. PeekMessageW does not wait: the loop ends once the queue is
    // empty.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message is meant for the loop that runs the program, so it is posted again for
        // that loop to find, and the pumping stops here.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            return;
        }
        // The root is checked anew for each message, because an earlier one may have closed the
        // window; what is left is then dispatched plainly. A message that the dialog handling has
        // taken must not be dispatched a second time.
        if (root == nullptr || !::IsWindow(root) || !platform::PreTranslateDialogMessage(root, msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

LPARAM pointParam(const POINT& p) {
    // Mouse messages carry x in the low 16 bits and y in the high 16: the point 3,5 becomes
    // 0x00050003.
    return MAKELPARAM(p.x, p.y);
}

// `held` names the button that is down during the press; the release carries 0, because by then no
// button is held. Both messages are only queued here, and the caller's pump delivers them.
void postButton(::HWND h, UINT down, UINT up, WPARAM held, const POINT& at) {
    ::PostMessageW(h, down, held, pointParam(at));
    ::PostMessageW(h, up, 0, pointParam(at));
}

POINT middleOf(::HWND h) {
    RECT r{};
    ::GetClientRect(h, &r);
    // A client area starts at 0,0, so one of 75 by 23 pixels gives 37,11.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT listItemMiddle(::HWND list, int index) {
    RECT r{};
    // The rectangle comes in the list's own client coordinates, which is what the mouse messages
    // need. An index outside the list gives LB_ERR and throws before anything is posted.
    if (::SendMessageW(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)) ==
        LB_ERR)
        throw std::invalid_argument("no such list item");
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The virtual key of a chord's key name; throws for a name it does not know.
UINT virtualKey(const KeyChord& chord, const std::string& keys) {
    // Windows has a single key code for both Enter keys; PressKey tells the keypad's one apart by
    // the extended bit.
    static const std::pair<const char*, UINT> named[] = {
        {"Return", VK_RETURN}, {"Enter", VK_RETURN},   {"Escape", VK_ESCAPE},
        {"Space", VK_SPACE},   {"Tab", VK_TAB},        {"Delete", VK_DELETE},
        {"F1", VK_F1},         {"Menu", VK_APPS},
    };
    for (const auto& [name, key] : named)
        if (chord.key == name)
            return key;
    // The virtual key codes of the letters are their upper-case ASCII codes, so "A" is 0x41.
    if (chord.key.size() == 1 && chord.key[0] >= 'A' && chord.key[0] <= 'Z')
        return UINT(chord.key[0]);
    throw std::invalid_argument("unknown key " + keys);
}

// Holds the modifiers in the thread's key state while the key's messages
// are handled, so that GetKeyState sees them as the user holds them.
class HeldModifiers {
public:
    explicit HeldModifiers(const KeyChord& press) {
        ::GetKeyboardState(m_saved);
        // The modifiers are added to a copy of the current state, one byte for each virtual key,
        // so that the saved state stays as it was for the destructor.
        BYTE state[256];
        std::memcpy(state, m_saved, sizeof state);
        const auto hold = [&state](bool on, int key, int left) {
            if (on) {
                // The top bit of a key's byte means that it is down. The general key and its
                // left-hand twin are both set, because a handler may ask GetKeyState for either,
                // VK_CONTROL or VK_LCONTROL.
                state[key] |= 0x80;
                state[left] |= 0x80;
            }
        };
        hold(press.ctrl, VK_CONTROL, VK_LCONTROL);
        hold(press.alt, VK_MENU, VK_LMENU);
        hold(press.shift, VK_SHIFT, VK_LSHIFT);
        ::SetKeyboardState(state);
    }
    // Restoring in the destructor keeps the modifiers from staying down for the next key press,
    // even when an exception leaves PressKey early.
    ~HeldModifiers() { ::SetKeyboardState(m_saved); }
    // A copy would put the saved state back a second time, at a moment of its own.
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    BYTE m_saved[256];
};

} // namespace

void Click(HWND control) {
    ::HWND h = native(control);
    ClickAt(control, FromNative(middleOf(h)));
}

void ClickAt(HWND control, const platform::POINT& at) {
    ::HWND h = native(control);
    // The message is posted straight to `h`, so the point is used as it stands, in that window's
    // client coordinates.
    postButton(h, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, ToNative(at));
    pump(h);
}

void RightClickAt(HWND window, const platform::POINT& at) {
    ::HWND h = native(window);
    // The system does no hit test for a posted message, so the child under the point is looked up
    // here. Hidden children and those with the transparent style are passed over.
    POINT p = ToNative(at);
    ::HWND child = ::ChildWindowFromPointEx(h, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    // The point must be given in the coordinates of the window that gets the message: with a child
    // at 10,20 in the window, 15,22 becomes 5,2. Over bare window the lookup returns the window
    // itself, and outside it null; both leave the click with the window.
    if (child != nullptr && child != h)
        ::MapWindowPoints(h, child, &p, 1);
    else
        child = h;
    postButton(child, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, p);
    pump(h);
}

void ClickListItem(HWND list, int index) {
    ::HWND h = native(list);
    postButton(h, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, listItemMiddle(h, index));
    pump(h);
}

void DoubleClickListItem(HWND list, int index) {
    ::HWND h = native(list);
    // Measured once, before any click is posted, so both clicks land on the same point even if the
    // first one scrolls the list.
    const POINT at = listItemMiddle(h, index);
    // The system's double click: a click, then a second press within the
    // double-click time that arrives as WM_LBUTTONDBLCLK.
    postButton(h, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, at);
    postButton(h, WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON, at);
    pump(h);
}

void Type(HWND control, const std::string& text) {
    ::HWND h = native(control);
    // Characters are posted as WM_CHAR, without key-down messages, so the keyboard layout plays no
    // part. One outside the basic plane arrives as its two surrogate halves.
    for (wchar_t c : wide(text)) {
        ::PostMessageW(h, WM_CHAR, WPARAM(c), 1);
        // The queue is run after each character, so the dialog reacts to each one before the next
        // arrives, as with a user's typing.
        pump(h);
    }
}

void PressKey(HWND target, const std::string& keys) {
    ::HWND h = native(target);
    const KeyChord press = ParseKeyChord(keys);
    // The name is resolved before the key state is touched, so an unknown key throws with nothing
    // changed or posted.
    const UINT key = virtualKey(press, keys);
    // Has to live until the pump below returns: the handlers that read the modifiers, and the
    // translation of the key into a character, run in there.
    HeldModifiers held(press);
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and bits 16 to 23 hold the scan code. Return, with scan
    // code 0x1C, gives 0x001C0001, and 0x011C0001 when it is the keypad's.
    LPARAM down = 1 | LPARAM(scan) << 16;
    if (press.keypad)
        down |= LPARAM(1) << 24; // the extended key: the keypad's Enter
    UINT downMessage = WM_KEYDOWN, upMessage = WM_KEYUP;
    // Windows sends the system key messages for Alt alone; with Ctrl held as well, the key arrives
    // as an ordinary WM_KEYDOWN.
    if (press.alt && !press.ctrl) {
        down |= LPARAM(1) << 29; // Alt held: a system key
        downMessage = WM_SYSKEYDOWN;
        upMessage = WM_SYSKEYUP;
    }
    // In a release, bit 30 says that the key was down before and bit 31 that it is going up.
    const LPARAM up = down | LPARAM(1) << 30 | LPARAM(1) << 31;
    ::PostMessageW(h, downMessage, WPARAM(key), down);
    ::PostMessageW(h, upMessage, WPARAM(key), up);
    pump(h);
}

void CloseWindow(HWND window) {
    ::HWND h = native(window);
    ::PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The default handling turns SC_CLOSE into WM_CLOSE, which the dialog may still refuse, so the
    // window need not be gone afterwards.
    pump(h);
}

bool DropFiles(HWND target, const std::vector<std::string>& paths) {
    ::HWND h = native(target);
    // The shell drops on the first window from the target up that accepts
    // files.
    ::HWND taker = h;
    // When the walk runs out of windows without finding one that accepts files, the drop is
    // refused, as it is for a user.
    while (taker != nullptr && (::GetWindowLongW(taker, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0)
        taker = ::GetParent(taker);
    if (taker == nullptr)
        return false;
    // Builds the list that WM_DROPFILES expects: each path ends with a null and one more null ends
    // the list. Paths "a" and "b" make a, null, b, null, null, which is five characters.
    std::wstring names;
    for (const std::string& path : paths)
        names += wide(path) + L'\0';
    names += L'\0';
    // The header and the names share one block; the five characters of the example add 10 bytes to
    // the header.
    const SIZE_T bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND gives a movable block filled with zeros, which has to be locked before it can be
    // written.
    HGLOBAL block = ::GlobalAlloc(GHND, bytes);
    if (block == nullptr)
        return false;
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    // The offset from the start of the block to the names, which are copied right behind the
    // header below.
    drop->pFiles = sizeof(DROPFILES);
    // The point is 2,2 in the target's client area, converted to that of the window that takes the
    // drop. fNC is FALSE to say that these are client coordinates.
    POINT at{2, 2};
    ::MapWindowPoints(h, taker, &at, 1);
    drop->pt = at;
    drop->fNC = FALSE;
    // Tells the receiver that the names are UTF-16 rather than in the ANSI code page.
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    ::GlobalUnlock(block);
    // The receiver frees the block with DragFinish.
    if (!::PostMessageW(taker, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
        ::GlobalFree(block);
        return false;
    }
    pump(h);
    // True means that a window accepting files was given the drop; what its handler made of the
    // files is not reported.
    return true;
}

void SetEnabled(HWND control, bool enabled) {
    ::HWND h = native(control);
    ::EnableWindow(h, enabled ? TRUE : FALSE);
    pump(h);
}

void SetShown(HWND control, bool shown) {
    ::HWND h = native(control);
    ::ShowWindow(h, shown ? SW_SHOW : SW_HIDE);
    pump(h);
}

void Destroy(HWND control) {
    ::HWND h = native(control);
    ::HWND parent = ::GetParent(h);
    ::DestroyWindow(h);
    // The parent was fetched before the control was destroyed, since the dead handle could no
    // longer lead to it. Its window is what the remaining messages are run for.
    if (parent != nullptr)
        pump(parent);
}

bool FarEdgesFromSize() {
    return true;
}

platform::RECT ControlRect(HWND control) {
    ::HWND h = native(control);
    // GetWindowRect answers in screen coordinates. The call below reads the rectangle as its two
    // corner points, hence the count of 2, and moves both into the parent's client area.
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return FromNative(r);
}

platform::RECT ClientRect(HWND window) {
    RECT r{};
    ::GetClientRect(native(window), &r);
    return FromNative(r);
}

bool IsEnabled(HWND control) {
    return ::IsWindowEnabled(native(control)) != FALSE;
}

bool IsShown(HWND control) {
    // Reads the control's own style bit; IsWindowVisible would also require its parents to be
    // visible.
    return (::GetWindowLongW(native(control), GWL_STYLE) & WS_VISIBLE) != 0;
}

HWND FocusedControl(HWND window) {
    ::HWND h = native(window);
    ::HWND focus = ::GetFocus();
    // GetFocus looks at the whole thread, so a focus held by another dialog is answered with null
    // here. The window itself counts as being inside.
    return focus != nullptr && (focus == h || ::IsChild(h, focus)) ? FromNative(focus) : nullptr;
}

HWND NextInTabOrder(HWND control) {
    ::HWND h = native(control);
    // Goes forward, wraps around at the end, and passes over controls that are hidden, disabled or
    // not tab stops.
    return FromNative(::GetNextDlgTabItem(::GetParent(h), h, FALSE));
}

HWND Owner(HWND window) {
    return FromNative(::GetWindow(native(window), GW_OWNER));
}

std::string ControlText(HWND control) {
    ::HWND h = native(control);
    // One character more than the length leaves room for the terminator that GetWindowTextW
    // writes; the resize to the returned count drops it again. "OK" needs 3 and ends up as 2.
    std::wstring text(std::size_t(::GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(h, text.data(), int(text.size()))));
    return utf8(text);
}

bool IsPasswordEdit(HWND edit) {
    return ::SendMessageW(native(edit), EM_GETPASSWORDCHAR, 0, 0) != 0;
}

std::string ShownText(HWND edit) {
    ::HWND h = native(edit);
    // The mask character is 0 for an edit that hides nothing, and its plain text is then what the
    // user sees. Otherwise the answer is the mask repeated for the length: four characters masked
    // with * give "****".
    const auto mask = wchar_t(::SendMessageW(h, EM_GETPASSWORDCHAR, 0, 0));
    if (mask == 0)
        return ControlText(edit);
    return utf8(std::wstring(std::size_t(::GetWindowTextLengthW(h)), mask));
}

std::string SelectedText(HWND edit) {
    ::HWND h = native(edit);
    std::wstring text(std::size_t(::GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(h, text.data(), int(text.size()))));
    // EM_GETSEL counts in UTF-16 units, so the part is cut out of the wide text and converted
    // afterwards; the same positions in UTF-8 would be off after the first non-ASCII character.
    DWORD start = 0, end = 0;
    ::SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (end > text.size())
        end = DWORD(text.size());
    // With nothing selected both ends stand at the caret, which gives an empty string.
    return start < end ? utf8(text.substr(start, end - start)) : std::string();
}

std::size_t PushButtonCount(HWND window) {
    // The callback cannot capture anything, so the counter reaches it as the LPARAM.
    std::size_t count = 0;
    ::EnumChildWindows(
        native(window),
        [](::HWND child, LPARAM param) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(child, name, 16);
            const LONG type = ::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
            // Check boxes, radio buttons and group boxes are of class Button too, so the type bits
            // decide. In other classes those bits mean something else, so the class name has to
            // match as well.
            if (::lstrcmpiW(name, L"Button") == 0 &&
                (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
                ++*reinterpret_cast<std::size_t*>(param);
            // TRUE keeps the enumeration going to the next child.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

std::string ProgramBaseName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        // A result equal to the buffer's size means that the path was cut off, so only a smaller
        // one is accepted. Otherwise the buffer doubles, from 260 to 520 characters and on, and
        // the call is made again.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind(L'.');
    // Cuts at the last dot, so "a.b.exe" gives "a.b"; a name whose only dot comes first is kept
    // whole.
    if (dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return utf8(name);
}

} // namespace testsupport

#pragma once
// What a dialog test does to a window and sees of it, in the dialog layer's
// terms, for either back end: real clicks and key presses delivered through
// the back end's own event path, and the state a user sees (places in
// pixels, visible, enabled, focus, tab order, owner).
//
// Every call acts at once: when it returns, the dialog has handled what the
// user did (its commands ran, its fields changed). Controls are the handles
// CDialog::GetDlgItem gives; windows are CDialog::Window().

#include "platform/Types.h"
#include "platform/ui/WindowHandle.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// ---- doing
// A left click in the middle of `control`, or at `at` (pixels of its own
// client area): what a user's click there does.
void Click(platform::HWND control);
void ClickAt(platform::HWND control, const platform::POINT& at);
// A right click at `at` (pixels of the window's client area).
void RightClickAt(platform::HWND window, const platform::POINT& at);
// Item `index` of a list box clicked, or double-clicked (the two clicks of
// a double click: the first selects, the second opens).
void ClickListItem(platform::HWND list, int index);
void DoubleClickListItem(platform::HWND list, int index);
// Types `text` into `control` one character at a time.
void Type(platform::HWND control, const std::string& text);
// One key press on `target` (a control, or a window for the window itself):
// "Return", "Keypad+Enter", "Escape", "Space", "Tab", "Delete", "F1",
// a letter, each with "Ctrl+", "Alt+" or "Shift+" before it as the user
// holds them ("Alt+Space", "Ctrl+A").
void PressKey(platform::HWND target, const std::string& keys);
// The window's close box.
void CloseWindow(platform::HWND window);
// Local files dropped on `target` (a control or the window), as a file
// manager drops them. True when the target took the drop (it or the window
// accepts dropped files).
bool DropFiles(platform::HWND target, const std::vector<std::string>& paths);
// What the program does to a control behind the dialog's back: enables or
// disables it, shows or hides it, destroys it.
void SetEnabled(platform::HWND control, bool enabled);
void SetShown(platform::HWND control, bool shown);
void Destroy(platform::HWND control);

// ---- seeing
// Whether the back end places a control from its corner and its size, each
// converted from dialog units on its own (the Win32 dialog manager: the far
// edges can be a pixel off the converted edges), rather than edge by edge
// (Qt).
bool FarEdgesFromSize();
// The control's rectangle in pixels of its parent's client area.
platform::RECT ControlRect(platform::HWND control);
// The size of the window's client area (left and top 0).
platform::RECT ClientRect(platform::HWND window);
bool IsEnabled(platform::HWND control);
// Whether the control is shown (itself, not counting its parent).
bool IsShown(platform::HWND control);
// The control that holds the focus inside `window`, or null.
platform::HWND FocusedControl(platform::HWND window);
// The control that Tab moves the focus to from `control`.
platform::HWND NextInTabOrder(platform::HWND control);
// The window that owns `window` (a dialog's parent dialog), or null.
platform::HWND Owner(platform::HWND window);
// The text a control shows (a button's caption).
std::string ControlText(platform::HWND control);
// Whether an edit hides what it holds (a password edit), and what it shows.
bool IsPasswordEdit(platform::HWND edit);
std::string ShownText(platform::HWND edit);
// The selected part of an edit's text.
std::string SelectedText(platform::HWND edit);
// How many push buttons the window has.
std::size_t PushButtonCount(platform::HWND window);
// The running test program's file name without its extension, as the
// toolkit or the system reports it.
std::string ProgramBaseName();

} // namespace testsupport

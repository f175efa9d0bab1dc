#pragma once
// The one place where everything modal happens: message boxes, the open and
// save file dialogs, popup menus, nested modal dialog runs and window timers.
//
// The program never shows a modal window itself; it asks the current host.
// The real host (QtUiHost) shows the back end's dialogs and runs real timers. Tests
// install a scripted host that answers from a queue, records what was asked
// and fires timers by hand, so they drive the real dialogs without waiting.

#include "platform/Types.h"
#include "platform/ui/WindowHandle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CDialog;

// What a file dialog is asked to show.
struct FileDialogRequest {
    HWND owner = nullptr;
    std::string title;
    // Pairs of description and pattern, each ended by '|', the whole list by
    // one more '|': "Text files (*.txt)|*.txt|All Files (*.*)|*.*||".
    std::string filter;
    std::string initialDir;       // empty: the current directory
    std::string initialFile;      // proposed file name, empty for none
    std::string defaultExt;       // added to a typed name without one; no dot
    bool overwritePrompt = false; // save dialogs: ask before replacing a file
};

// One item of a popup menu.
struct MenuItem {
    bool separator = false;
    UINT id = 0;
    std::string text; // with '&' before the mnemonic letter
    bool enabled = true;
};

// A progress window for long work on the user-interface thread. From its
// start the program's other windows take no key, click or close (what the
// user types meanwhile is dropped, not delivered afterwards), while every
// window keeps repainting at each Update. The window itself appears only
// once the work has taken its delay; it shows a text, the bytes done of
// the total and a Cancel button. It ends when the object is destroyed.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows where the work stands (`total` 0: unknown) and lets the desktop
    // repaint. False once the user has pressed Cancel (or Escape in it).
    virtual bool Update(const std::string& text, std::uint64_t done, std::uint64_t total) = 0;
};

class UiHost {
public:
    virtual ~UiHost() = default;

    // A modal message box owned by `owner` (may be null); `flags` are MB_
    // buttons and icon; `detail`, when not empty, is shown below the main
    // text. Returns the id of the button pressed (IDOK, ...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT flags, const std::string& detail) = 0;

    // The open or save dialog; the chosen full path, or empty on cancel.
    virtual std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) = 0;

    // Shows a popup menu at `globalPos` and returns the chosen item's id, or
    // 0 when none was chosen.
    virtual UINT TrackPopupMenu(HWND owner, const std::vector<MenuItem>& items,
                                const POINT& globalPos) = 0;

    // Runs `dialog`'s window modally (its controls exist and OnInitDialog has
    // run) until it ends; returns its end code. Implementations end the run
    // through CDialog::RunModalLoop.
    virtual int RunModal(CDialog& dialog) = 0;

    // Starts a progress window over `owner` with the caption `title`; it
    // appears after `delayMs` milliseconds of work.
    virtual std::unique_ptr<ProgressWindow> BeginProgress(HWND owner, const std::string& title,
                                                          unsigned delayMs) = 0;

    // Starts or restarts window timer `id` of `dialog` with `ms`
    // milliseconds; each tick must reach dialog.DispatchTimer(id). False when
    // the timer cannot be started.
    virtual bool StartTimer(CDialog& dialog, UINT id, UINT ms) = 0;
    // Stops it; false when no such timer ran.
    virtual bool StopTimer(CDialog& dialog, UINT id) = 0;
    // Stops every timer of `dialog` (its window is going away).
    virtual void StopAllTimers(CDialog& dialog) = 0;
    // Opens the file at `path` in the desktop's program for its kind (a
    // page in the web browser) and returns at once; false when no program
    // could be started for it.
    virtual bool OpenDocument(const std::string& path) = 0;
};

// The current host; the real one until another is installed.
UiHost& Host();

// Installs `host` (not owned; null restores the real host) and returns the
// previous one.
UiHost* SetHost(UiHost* host);

// The save dialog of the current host, with `request.defaultExt` added to a
// chosen name that has none: whatever the desktop's dialog made of a name
// that matches a folder somewhere, "blue" becomes "blue.style". When the
// added extension names an existing file and `request.overwritePrompt` is
// set, the application's message box asks before it is replaced; No shows
// the dialog again. The chosen full path, or nothing on cancel.
std::optional<std::string> AskSaveFileName(const FileDialogRequest& request);

// The application's name: the executable's file name without extension.
std::string AppName();

// The program's active window: the topmost running modal dialog, or null.
HWND ActiveWindow();

// The application's message box: owned by the active window, captioned with
// AppName(). A plain box with no icon of its own (MB_OK or MB_OKCANCEL)
// gets the exclamation icon, a question box the question icon.
// `detail`, when not empty, tells more below the main text.
int AppMessageBox(const std::string& text, UINT flags = 0, const std::string& detail = {});

} // namespace platform

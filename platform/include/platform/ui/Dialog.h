#pragma once
// CDialog: a modal dialog built from a dialog template.
//
// The object and its window have separate lives, as the program expects: the
// object is constructed with a template number, DoModal creates the window
// with every control of the template (at its place in dialog units of the
// dialog font, in template order, which is the tab order), runs
// OnInitDialog, runs the window modally through the UI host and destroys the
// window again; members keep the values of the last data exchange.
//
// Commands: a click on a push button, radio button or check box sends
// BN_CLICKED with the control's id, a double-click on a notifying list box
// LBN_DBLCLK, a change of an edit's text EN_CHANGE. Enter sends the command of the focused push
// button, or else of the default push button (IDOK when there is none); Escape sends IDCANCEL. The
// close box and the system menu's Close send the system command SC_CLOSE, whose default processing
// sends IDCANCEL. Handlers are entered in a table with MapCommand; unmapped IDOK runs OnOK,
// unmapped IDCANCEL OnCancel.
//
// Everything runs on the user-interface thread.

#include "platform/Types.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Icon.h"
#include "platform/ui/SystemMenu.h"
#include "platform/ui/UiHost.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DataExchange;
class DialogWindow;

class CDialog {
public:
    // `parent` may be null: the window is then owned by the active window.
    explicit CDialog(UINT templateId, CDialog* parent = nullptr);
    // A dialog from a template the caller made (a tool's or a test's own).
    explicit CDialog(DialogTemplate dialog, CDialog* parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window, runs it modally and destroys it. Returns the code
    // given to EndDialog, or -1 when the window cannot be created (the
    // template is missing or does not parse).
    int DoModal();

    // Ends the modal run with `result` (also before it has begun, from
    // OnInitDialog). The window is destroyed when DoModal returns.
    void EndDialog(int result);

    // Runs DoDataExchange: loading (save false) puts members into controls,
    // saving (true) reads them back and stops at the first field that fails.
    // Returns TRUE when no field failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // ---- what a dialog overrides
    // Default: loads the data exchange and returns TRUE. TRUE means the
    // platform puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // Default: save the exchange; when no field failed, end with IDOK.
    virtual void OnOK();
    // Default: end with IDCANCEL, with no exchange.
    virtual void OnCancel();
    // Default: nothing to exchange.
    virtual void DoDataExchange(DataExchange& dx);
    // Default processing of system commands: SC_CLOSE sends IDCANCEL,
    // SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE and SC_MOVE act on the window as
    // far as the desktop lets them; others are ignored.
    virtual void OnSysCommand(UINT id, LONG param);
    // Default painting of the window (its background). Called inside a paint
    // event; a PaintContext may be opened on the window while it runs.
    virtual void OnPaint();
    // A tick of window timer `id`. Default: nothing.
    virtual void OnTimer(UINT id);
    // The window is being destroyed; its controls still exist. Default:
    // nothing. Timers still running afterwards are stopped by the platform.
    virtual void OnDestroy();
    // Files dropped on the window (after DragAcceptFiles): `controlId` is the
    // id of the edit they were dropped on, or 0 elsewhere in the window;
    // `paths` are full local paths. Default: nothing.
    virtual void OnDropFiles(int controlId, const std::vector<std::string>& paths);
    // A command from a control or a key. Default: the mapped handler, else
    // OnOK for IDOK and OnCancel for IDCANCEL. TRUE when it was handled.
    virtual BOOL OnCommand(int id, UINT code);

    // ---- the window
    // The dialog's window while DoModal runs; null otherwise.
    HWND Window() const;
    // Whether the window exists and EndDialog has not been called.
    bool IsOpen() const;
    UINT TemplateId() const { return m_templateId; }
    // The parsed template while the window exists; null otherwise.
    const DialogTemplate* Template() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    BOOL IsIconic() const;
    // The client area in pixels: left and top 0.
    RECT GetClientRect() const;
    // Sets the large (big TRUE) or small window icon; returns the previous.
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    // The system menu, or null when the dialog has none (no WS_SYSMENU) or
    // no window. `revert` TRUE puts back the window commands and returns
    // null.
    SystemMenu* GetSystemMenu(BOOL revert);
    // Shows the system menu at `globalPos` through the UI host and sends the
    // chosen item to OnSysCommand. Alt+Space and a right-click do this.
    void ShowSystemMenu(const POINT& globalPos);
    // A popup menu through the UI host just below control `id`; the chosen
    // item's id, or 0.
    UINT TrackPopupMenuBelow(int id, const std::vector<MenuItem>& items);
    // The window's own message box: owned by this dialog, `caption` and the
    // icon and buttons of `flags` as given. Returns the button's id.
    int MessageBox(const std::string& text, const std::string& caption, UINT flags);
    const DialogBaseUnits& BaseUnits() const { return m_units; }
    // Dialog units to client pixels with this dialog's font.
    RECT MapDialogRect(int x, int y, int cx, int cy) const;

    // ---- controls, by id (null, empty or 0 for an id the dialog lacks)
    HWND GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, UINT check); // 0 unchecked, 1 checked
    UINT IsDlgButtonChecked(int id) const;
    // Fits the height of label `id` (a wrapping one) to its whole text at
    // its width, never below its template height, and the dialog's height
    // to what the label then needs below it (the template's margin), never
    // below the template's: a long text grows the dialog, a short one gives
    // the room back.
    void FitTextHeight(int id);
    // Puts the focus into control `id` (an edit gets its text selected).
    void GotoDlgCtrl(int id);
    // Id of the control holding the focus inside the window, or 0.
    int GetFocusId() const;
    // List boxes: the index where the text went (sorted boxes keep their
    // order, without regard to case), or -1.
    int AddString(int listId, const std::string& text);
    int GetCount(int listId) const;
    std::string GetListText(int listId, int index) const;
    int GetCurSel(int listId) const; // -1 when nothing is selected
    void SetCurSel(int listId, int index);
    // Registers a control made at run time under `id`, after `after` in the
    // tab order (0: at the end). The dialog does not take ownership: the
    // control's parent (the window) does.
    void AddControl(int id, HWND control, int after = 0);
    // The highest id at or below 32767 that no control of the dialog uses.
    int UnusedControlId() const;

    // ---- child widgets and drawing
    // Parent for child widgets placed in the client area; null without a
    // window. PlaceChild puts one at a pixel rectangle of the client area.
    HWND ClientArea() const;
    void PlaceChild(HWND child, const RECT& pixels);

    // ---- timers; each tick arrives as OnTimer(id)
    // Starts (or restarts) timer `id` with `ms` milliseconds; returns `id`,
    // or 0 when it cannot be started (no window, id 0).
    UINT SetTimer(UINT id, UINT ms);
    BOOL KillTimer(UINT id);
    // Called by the UI host for each tick of a running timer.
    void DispatchTimer(UINT id);

    // Sends a command as a control would.
    void SendCommand(int id, UINT code = 0);
    // Runs `work` once the modal run has begun, that is after the window is
    // on the screen (called from OnInitDialog: a message box it shows is
    // then placed over the window, not where the window is yet to appear).
    // Dropped when the window is gone before.
    void RunWhenShown(std::function<void()> work);

    // While the window exists, the key sequence `keys` ("Ctrl+O",
    // "Ctrl+Shift+S") sends BN_CLICKED for command `id`, whichever control
    // has the focus. Set in OnInitDialog; gone with the window.
    void AddAccelerator(const std::string& keys, int id);
    // Whether files dropped on the window reach OnDropFiles.
    void DragAcceptFiles(BOOL accept = TRUE);
    // Called by the window for a key press: TRUE when an accelerator took it.
    BOOL TranslateAccelerator(int key, int modifiers);
    // Called by the window for a drop of local files on `target` (the window
    // or one of its controls).
    void DropFiles(HWND target, const std::vector<std::string>& paths);
    BOOL AcceptsDroppedFiles() const { return m_acceptFiles; }

    // Called by the UI host: runs the window's modal loop unless the dialog
    // has already ended; returns the end code.
    int RunModalLoop();

protected:
    // Enters `handler` for command `code` (BN_CLICKED, LBN_DBLCLK) from
    // control `id`.
    template <class T> void MapCommand(int id, UINT code, void (T::*handler)()) {
        T* self = static_cast<T*>(this);
        m_commands[{id, code}] = [self, handler] { (self->*handler)(); };
    }
    // The same for a handler that is not a member (one bound in a loop over
    // a table of controls, with its row).
    void MapCommand(int id, UINT code, std::function<void()> handler) {
        m_commands[{id, code}] = std::move(handler);
    }

private:
    friend class DialogWindow; // the back end's window class, where it has one
    friend class DataExchange;
    friend class PaintContext;
    struct Control;
    // The back end's window and what it keeps while the window exists.
    struct NativeWindow;

    bool createWindow(const DialogTemplate& dialog);
    void destroyWindow();
    void createControls();
    // Widens every label whose text the dialog font cannot show whole in
    // its template width: into the free space to its right where there is
    // enough, else by moving the controls from its right neighbour's column
    // on and growing the dialog by as much. A label never loses a word.
    void fitLabels();
    void buildSystemMenu();
    void focusFirstTabStop();
    void handleEnter();
    void handleClose();
    void onRadioClicked(std::size_t index);
    const Control* find(int id) const;

    UINT m_templateId;
    CDialog* m_parent;
    std::optional<DialogTemplate> m_given;    // from the constructor
    std::optional<DialogTemplate> m_template; // of the window
    NativeWindow* m_window = nullptr;         // owned: made by createWindow, gone in destroyWindow
    std::vector<Control> m_controls;
    DialogBaseUnits m_units;
    std::map<std::pair<int, UINT>, std::function<void()>> m_commands;
    std::unique_ptr<SystemMenu> m_systemMenu;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    int m_result = 0;
    bool m_ended = false;
    std::vector<std::pair<int, int>> m_accelerators; // the back end's key combination, command id
    BOOL m_acceptFiles = FALSE;
};

// A painter on a dialog's window for the duration of its OnPaint.
class PaintContext {
public:
    explicit PaintContext(CDialog& dialog);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    // Fills the area an icon is painted over with the window's background.
    void EraseIconBackground();
    // Draws the standard-size image of `icon` with its top-left at (x, y).
    void DrawIcon(int x, int y, HICON icon);

private:
    CDialog& m_dialog;
    struct Painter; // the back end's, open while OnPaint runs
    std::unique_ptr<Painter> m_painter;
};

} // namespace platform

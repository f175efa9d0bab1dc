#pragma once
// An edit with a "..." button that opens the Open file dialog and puts the
// chosen full path into the edit.
//
// Attach takes over an edit of a dialog whose window exists: the edit is
// narrowed by 26 pixels and a button "..." 25 pixels wide and as high as the
// edit fills the right end of the rectangle the edit had. The button takes
// the highest control id at or below 32767 the dialog does not use yet,
// follows the edit in the tab order, is enabled and shown exactly when the
// edit is and is destroyed with it.
//
// The button opens the file dialog (through the UI host) with Title and
// Filter, owned by the edit's window, starting from the edit's text: a text
// naming an existing folder opens that folder with no file name; a text
// naming an existing file proposes it; any other text proposes nothing. OK
// replaces the edit's text with the full path chosen; Cancel leaves it. The
// current directory is the same afterwards.

#include "platform/Types.h"
#include "platform/ui/WindowHandle.h"

#include <memory>
#include <string>

namespace platform {

class CDialog;

class BrowseEdit {
public:
    BrowseEdit();
    ~BrowseEdit();
    BrowseEdit(const BrowseEdit&) = delete;
    BrowseEdit& operator=(const BrowseEdit&) = delete;

    // Takes over edit `id` of `dialog`. FALSE when the dialog has no window,
    // no edit of that id or no free id for the button; the edit is then left
    // as it was.
    BOOL Attach(int id, CDialog& dialog);

    // The file dialog's filter: "description|pattern|...||".
    std::string Filter = "All files (*.*)|*.*||";
    // The file dialog's title.
    std::string Title = "Select File";

    // The edit and the button while they exist; null before Attach and
    // once the window has destroyed them.
    HWND Edit() const;
    HWND Button() const;
    int ButtonId() const { return m_buttonId; }

    // What a click on "..." does.
    void Browse();

private:
    struct Controls; // the back end's references to the two
    std::unique_ptr<Controls> m_controls;
    int m_buttonId = 0;
};

} // namespace platform

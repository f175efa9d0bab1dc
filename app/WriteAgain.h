#pragma once
// Writing the style file again: every write of the main dialog goes through
// Write, which remembers the file of the last good one. "Write Again"
// (Ctrl+R) writes the fields and effects into that file once more without
// asking where; "Write again when a file changes", when checked, does so
// whenever a component file or an effect picture that the dialog names
// changes on disk (after the change has settled, while no other window of
// the program is open above the dialog). Each write shows the same progress
// window, Cancel and messages as "Write Style File"; the status line tells
// where the last one went, when, and why.

#include "effects/dialogs/FileWatchTimer.h"
#include "stylefile/StyleCompiler.h"

#include <string>
#include <vector>

class CTessalyDlg;

namespace app {

// Why a write again runs after `paths` changed: their file names, "colors.txt,
// room.bmp changed".
std::string ChangedFiles(const std::vector<std::string>& paths);

class WriteAgain {
public:
    // The main dialog's timer that looks for changed files.
    static constexpr unsigned WATCH_TIMER_ID = 1;

    explicit WriteAgain(CTessalyDlg& dlg);

    // Compiles `fields` and the effect table into `path` under the progress
    // window; a failure is told in a message box, a success on the status
    // line with its time and `why` ("" when the user chose the file), and
    // makes `path` the file written again.
    void Write(const stylefile::StyleFields& fields, const std::string& path,
               const std::string& why);

    // "Write Again" (Ctrl+R): the saving exchange (a refused field ends it),
    // then the fields into the last file written; before any write, "Write
    // Style File".
    void OnWriteAgain();
    // "Write again when a file changes" checked or cleared.
    void OnWriteOnChange();
    // A tick of WATCH_TIMER_ID.
    void OnTimer();

    // The file the last good write went to; empty before one.
    const std::string& LastPath() const { return m_lastPath; }
    // A new project: nothing to write again until the next write.
    void Forget();

private:
    bool watching() const;
    // The files the dialog names now: its path fields as shown and the
    // effect table's pictures.
    std::vector<std::string> namedFiles() const;
    void updateWatch();
    void writeAgain(const std::string& why);

    CTessalyDlg& m_dlg;
    std::string m_lastPath;
    bool m_writing = false;
    effects::FileWatchTimer m_watch{WATCH_TIMER_ID};
};

} // namespace app

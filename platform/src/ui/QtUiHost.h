#pragma once
// The real UI host: Qt's message boxes, file dialogs and menus, real modal
// loops and QTimer window timers.

#include "FileFilter.h"
#include "platform/ui/UiHost.h"

#include <QStringList>
#include <map>
#include <utility>

class QTimer;

namespace platform {

// One QFileDialog name filter per entry: the description followed by the
// patterns in parentheses, which QFileDialog::HideNameFilterDetails hides
// again, so the list shows exactly the descriptions. "*.*" becomes "*":
// every file on the desktop the filters were written for, also those
// without an extension.
QStringList ToNameFilters(const std::vector<FileFilterEntry>& entries);

class QtUiHost : public UiHost {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags,
                   const std::string& detail) override;
    std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) override;
    UINT TrackPopupMenu(HWND owner, const std::vector<MenuItem>& items,
                        const POINT& globalPos) override;
    int RunModal(CDialog& dialog) override;
    std::unique_ptr<ProgressWindow> BeginProgress(HWND owner, const std::string& title,
                                                  unsigned delayMs) override;
    bool StartTimer(CDialog& dialog, UINT id, UINT ms) override;
    bool StopTimer(CDialog& dialog, UINT id) override;
    void StopAllTimers(CDialog& dialog) override;
    bool OpenDocument(const std::string& path) override;

private:
    std::map<std::pair<CDialog*, UINT>, QTimer*> m_timers;
};

} // namespace platform

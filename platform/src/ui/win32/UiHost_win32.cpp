// The real UI host on Win32: the window manager's and the shell's own
// message boxes, file dialogs, menus and progress window, thread timers for
// the dialogs' window timers, the dialog's own modal loop.

#include "RealHost.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowDefs.h"
#include "platform/ui/Win32BackEnd.h"
#include "win32/HostWindows.h"
#include "win32/ThreadTimers.h"
#include "win32/WideText.h"

#include <shellapi.h>

// The host's members have the names of the system's calls, which
// <windows.h> makes macros for its narrow and wide variants.
#undef MessageBox
#undef GetOpenFileName
#undef GetSaveFileName

namespace platform {

namespace {

class Win32UiHost : public UiHost {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags,
                   const std::string& detail) override {
        return win32::ShowMessageBox(ToNative(owner), text, caption, flags, detail);
    }
    std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) override {
        return win32::ShowFileDialog(request, false);
    }
    std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) override {
        return win32::ShowFileDialog(request, true);
    }
    UINT TrackPopupMenu(HWND owner, const std::vector<MenuItem>& items,
                        const POINT& globalPos) override {
        return win32::ShowPopupMenu(ToNative(owner), items, ToNative(globalPos));
    }
    int RunModal(CDialog& dialog) override { return dialog.RunModalLoop(); }
    std::unique_ptr<ProgressWindow> BeginProgress(HWND owner, const std::string& title,
                                                  unsigned delayMs) override {
        return win32::MakeProgressWindow(ToNative(owner), title, delayMs);
    }
    bool StartTimer(CDialog& dialog, UINT id, UINT ms) override {
        if (dialog.Window() == nullptr)
            return false;
        return m_timers.Start(&dialog, id, ms, [&dialog, id] { dialog.DispatchTimer(id); });
    }
    bool StopTimer(CDialog& dialog, UINT id) override { return m_timers.Stop(&dialog, id); }
    void StopAllTimers(CDialog& dialog) override { m_timers.StopAll(&dialog); }
    bool OpenDocument(const std::string& path) override {
        // ShellExecute answers a number above 32 when a program was started.
        const auto started = reinterpret_cast<INT_PTR>(ShellExecuteW(
            nullptr, L"open", win32::Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return started > 32;
    }

private:
    win32::ThreadTimers m_timers;
};

} // namespace

UiHost& detail::RealHost() {
    static Win32UiHost real;
    return real;
}

} // namespace platform

// The UI host's calls that every back end shares: the current host, the
// running dialogs, the save dialog's extension rule and the application's
// message box. The real host and AppName are each back end's own.

#include "platform/ui/UiHost.h"

#include "RealHost.h"
#include "RunningDialogs.h"
#include "platform/FilePath.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowDefs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// Returns a reference so that SetHost can assign through it. Null stands for the back end's own
// host.
UiHost*& currentHost() {
    static UiHost* host = nullptr;
    return host;
}

std::vector<CDialog*>& running() {
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

} // namespace

namespace detail {

void PushRunning(CDialog* dialog) {
    running().push_back(dialog);
}

// Removes the dialog wherever it stands, not just at the top, so runs may end out of order. A
// dialog that is not listed changes nothing.
void PopRunning(CDialog* dialog) {
    auto& r = running();
    r.erase(std::remove(r.begin(), r.end(), dialog), r.end());
}

CDialog* TopRunning() {
    return running().empty() ? nullptr : running().back();
}

} // namespace detail

UiHost& Host() {
    return currentHost() != nullptr ? *currentHost() : detail::RealHost();
}

// Returns the previous host so that the caller can put it back. Ownership stays with the caller,
// and null brings back the real host.
UiHost* SetHost(UiHost* host) {
    UiHost* previous = currentHost();
    currentHost() = host;
    return previous;
}

HWND ActiveWindow() {
    CDialog* top = detail::TopRunning();
    return top != nullptr ? top->Window() : nullptr;
}

std::optional<std::string> AskSaveFileName(const FileDialogRequest& request) {
    FileDialogRequest ask = request;
    for (;;) {
        std::optional<std::string> chosen = Host().GetSaveFileName(ask);
        if (!chosen || chosen->empty() || request.defaultExt.empty())
            return chosen;
        // Looks at the file name alone, so a dot in a folder does not count. Any dot in the name
        // does: "report.v2" is returned as it is.
        if (Utf8Path(NativePath(*chosen).filename()).find('.') != std::string::npos)
            return chosen;
        const std::string withExt = *chosen + "." + request.defaultExt;
        const std::filesystem::path target = NativePath(withExt);
        std::error_code error;
        // The dialog was given "report", so it could not ask about "report.txt"; that question is
        // asked here. With the error argument, a failed check does not throw and counts as no such
        // file.
        if (!request.overwritePrompt || !std::filesystem::exists(target, error))
            return withExt;
        const std::string name = Utf8Path(target.filename());
        const std::string question = name + " already exists.\nDo you want to replace it?";
        if (AppMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            return withExt;
        // After a No the dialog opens again in the same folder with the full name filled in.
        // Accepted unchanged, that name has a dot and is returned by the test above.
        ask.initialDir = Utf8Path(target.parent_path());
        ask.initialFile = name;
    }
}

int AppMessageBox(const std::string& text, UINT flags, const std::string& detail) {
    // An icon the caller chose is kept. Otherwise OK boxes get the exclamation mark and boxes that
    // ask for a decision get the question mark.
    if ((flags & MB_ICONMASK) == 0) {
        const UINT type = flags & MB_TYPEMASK;
        if (type == MB_OK || type == MB_OKCANCEL)
            flags |= MB_ICONEXCLAMATION;
        else if (type == MB_YESNO || type == MB_YESNOCANCEL || type == MB_SAVEDISCARDCANCEL ||
                 type == MB_APPLYDISCARDCANCEL)
            flags |= MB_ICONQUESTION;
    }
    return Host().MessageBox(ActiveWindow(), text, AppName(), flags, detail);
}

} // namespace platform

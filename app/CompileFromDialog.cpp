#include "app/CompileFromDialog.h"

#include "app/CTessalyDlg.h"
#include "platform/Registry.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

namespace app {

namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

// "C:" at the start of a Windows path; nothing elsewhere.
std::string driveOf(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
#else
    (void)path;
#endif
    return {};
}

} // namespace

std::string StyleFolderOf(const std::string& path) {
    const std::string drive = driveOf(path);
    const std::string rest = path.substr(drive.size());
    const std::size_t last = rest.find_last_of(kSeparators);
    return drive + (last == std::string::npos ? std::string() : rest.substr(0, last + 1));
}

std::optional<std::string> AskStylePath() {
    // A key that cannot be made or read leaves the folder unknown; the
    // dialog then opens in its default folder and nothing is remembered.
    platform::Registry registry;
    registry.CreateKey(kSettingsKey);
    registry.OpenKey(kSettingsKey);
    platform::FileDialogRequest request;
    request.owner = platform::ActiveWindow();
    request.filter = kStyleFilter;
    request.defaultExt = kStyleExtension;
    request.initialDir = registry.QueryValue(kStyleDirValue);
    request.overwritePrompt = true;
    std::optional<std::string> chosen = platform::AskSaveFileName(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    // Remembered now, so that a compile that fails still keeps the folder.
    registry.SetValue(kStyleDirValue, StyleFolderOf(*chosen));
    return chosen;
}

stylefile::StyleFields StyleFieldsOf(const CTessalyDlg& dlg) {
    return dlg.m_fields;
}

void ShowCompileOutcome(const stylefile::CompileResult& result) {
    if (result.outcome == stylefile::CompileOutcome::Success)
        return;
    platform::AppMessageBox(stylefile::OutcomeMessage(result.outcome), platform::MB_OK);
}

} // namespace app

// The Win32 host's message box (a task dialog, for buttons of our own),
// file dialogs (the shell's IFileOpenDialog and IFileSaveDialog) and popup
// menus.

#include "FileFilter.h"
#include "platform/ui/WindowDefs.h"
#include "platform/ui/Win32BackEnd.h"
#include "win32/HostWindows.h"
#include "win32/WideText.h"

#include <commctrl.h>
#include <shobjidl.h>

namespace platform::win32 {

namespace {

// A custom button of a task dialog, or one of its common ones.
struct BoxButton {
    const wchar_t* text; // null for a common button
    int id;
    TASKDIALOG_COMMON_BUTTON_FLAGS common;
};

// The buttons of an MB_ type in the order they are shown, each with the id
// it answers: the program's own questions name their answers (Alt+S or
// Alt+A, Alt+D), the others are the system's.
std::vector<BoxButton> buttonsOf(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{nullptr, IDOK, TDCBF_OK_BUTTON}, {nullptr, IDCANCEL, TDCBF_CANCEL_BUTTON}};
    case MB_YESNOCANCEL:
        return {{nullptr, IDYES, TDCBF_YES_BUTTON},
                {nullptr, IDNO, TDCBF_NO_BUTTON},
                {nullptr, IDCANCEL, TDCBF_CANCEL_BUTTON}};
    case MB_YESNO:
        return {{nullptr, IDYES, TDCBF_YES_BUTTON}, {nullptr, IDNO, TDCBF_NO_BUTTON}};
    case platform::MB_SAVEDISCARDCANCEL:
        return {{L"&Save", IDYES, 0},
                {L"&Discard", IDNO, 0},
                {nullptr, IDCANCEL, TDCBF_CANCEL_BUTTON}};
    case platform::MB_APPLYDISCARDCANCEL:
        return {{L"&Apply", IDYES, 0},
                {L"&Discard", IDNO, 0},
                {nullptr, IDCANCEL, TDCBF_CANCEL_BUTTON}};
    default:
        return {{nullptr, IDOK, TDCBF_OK_BUTTON}};
    }
}

const wchar_t* iconOf(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONINFORMATION:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog of common controls 6; null where only an older version
// is loaded (no manifest asks for 6).
TaskDialogIndirectFn taskDialog() {
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr)
        controls = LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr)
        return nullptr;
    return reinterpret_cast<TaskDialogIndirectFn>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

// Without a task dialog: the system's message box with the standard
// buttons that answer the same ids (Yes for Save and Apply, No for Discard).
int plainMessageBox(::HWND owner, const std::string& text, const std::string& caption,
                    UINT flags, const std::string& detail) {
    UINT type = flags & MB_TYPEMASK;
    if (type == platform::MB_SAVEDISCARDCANCEL || type == platform::MB_APPLYDISCARDCANCEL)
        type = MB_YESNOCANCEL;
    const std::string shown = detail.empty() ? text : text + "\n\n" + detail;
    return MessageBoxW(owner, Wide(shown).c_str(), Wide(caption).c_str(),
                       type | (flags & MB_ICONMASK));
}

// COM for the shell's dialogs on this thread, as long as the object lives.
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

template <class T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_p != nullptr)
            m_p->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    T** out() { return &m_p; }

private:
    T* m_p = nullptr;
};

// A shell item for the folder `path`, or null when it names none.
void setFolder(IFileDialog& dialog, const std::string& path) {
    ComRef<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(Wide(path).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.out()))))
        dialog.SetFolder(folder.get());
}

} // namespace

int ShowMessageBox(::HWND owner, const std::string& text, const std::string& caption, UINT flags,
                   const std::string& detail) {
    const TaskDialogIndirectFn show = taskDialog();
    if (show == nullptr)
        return plainMessageBox(owner, text, caption, flags, detail);
    const std::vector<BoxButton> buttons = buttonsOf(flags);
    std::vector<TASKDIALOG_BUTTON> custom;
    TASKDIALOG_COMMON_BUTTON_FLAGS common = 0;
    bool hasCancel = false;
    for (const BoxButton& b : buttons) {
        if (b.text != nullptr)
            custom.push_back({b.id, b.text});
        common |= b.common;
        hasCancel = hasCancel || b.id == IDCANCEL;
    }
    const std::wstring wideText = Wide(text);
    const std::wstring wideCaption = Wide(caption);
    const std::wstring wideDetail = Wide(detail);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Closing the box answers like Cancel; the caller sees IDOK for a box
    // with OK alone, as on the other back end.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = common;
    config.pszWindowTitle = wideCaption.c_str();
    if (const wchar_t* icon = iconOf(flags)) {
        config.dwFlags |= TDF_USE_HICON_MAIN;
        config.hMainIcon = LoadIconW(nullptr, icon);
    }
    config.pszContent = wideText.c_str();
    if (!detail.empty()) {
        // Below the text from the start; the box offers to hide it.
        config.pszExpandedInformation = wideDetail.c_str();
        config.dwFlags |= TDF_EXPANDED_BY_DEFAULT;
    }
    config.cButtons = UINT(custom.size());
    config.pButtons = custom.empty() ? nullptr : custom.data();
    config.nDefaultButton = buttons.front().id;
    int pressed = 0;
    if (FAILED(show(&config, &pressed, nullptr, nullptr)))
        return plainMessageBox(owner, text, caption, flags, detail);
    if (pressed == IDCANCEL && !hasCancel)
        return buttons.size() > 1 ? IDCANCEL : IDOK;
    return pressed;
}

std::optional<std::string> ShowFileDialog(const FileDialogRequest& request, bool save) {
    const ComScope com;
    ComRef<IFileDialog> dialog;
    const HRESULT made =
        save ? CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.out()))
             : CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out()));
    if (FAILED(made))
        return std::nullopt;

    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Paths of the file system only, and the current directory left alone.
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    if (save) {
        if (request.overwritePrompt)
            options |= FOS_OVERWRITEPROMPT;
        else
            options &= ~FILEOPENDIALOGOPTIONS(FOS_OVERWRITEPROMPT);
    } else {
        options |= FOS_FILEMUSTEXIST;
    }
    dialog->SetOptions(options);
    if (!request.title.empty())
        dialog->SetTitle(Wide(request.title).c_str());

    // The shell joins a filter's patterns with ';' as the filter string does.
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    for (const FileFilterEntry& entry : ParseFileFilter(request.filter)) {
        std::string patterns;
        for (const std::string& p : entry.patterns)
            patterns += (patterns.empty() ? "" : ";") + p;
        texts.emplace_back(Wide(entry.description), Wide(patterns));
    }
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const auto& [name, patterns] : texts)
        specs.push_back({name.c_str(), patterns.c_str()});
    if (!specs.empty()) {
        dialog->SetFileTypes(UINT(specs.size()), specs.data());
        dialog->SetFileTypeIndex(1);
    }
    if (!request.defaultExt.empty())
        dialog->SetDefaultExtension(Wide(request.defaultExt).c_str());

    // A proposed name with a folder in it starts in that folder unless one
    // is given; the name box shows the name alone.
    std::string folder = request.initialDir;
    std::string name = request.initialFile;
    if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string::npos) {
        if (folder.empty())
            folder = name.substr(0, slash + 1);
        name.erase(0, slash + 1);
    }
    if (!folder.empty())
        setFolder(*dialog.get(), folder);
    if (!name.empty())
        dialog->SetFileName(Wide(name).c_str());

    if (FAILED(dialog->Show(ToNative(request.owner))))
        return std::nullopt;
    ComRef<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.out())))
        return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr)
        return std::nullopt;
    std::string result = Narrow(path);
    CoTaskMemFree(path);
    return result;
}

UINT ShowPopupMenu(::HWND owner, const std::vector<MenuItem>& items, ::POINT at) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return 0;
    for (const MenuItem& item : items) {
        if (item.separator)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), item.id,
                        Wide(item.text).c_str());
    }
    // A menu needs a window to belong to: the owner, else a hidden one of
    // our own for as long as the menu is up.
    ::HWND window = owner;
    ::HWND helper = nullptr;
    if (window == nullptr) {
        helper = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        window = helper;
    }
    // The menu closes when the user clicks elsewhere only if its window is
    // in the foreground, and the message after it lets the window notice
    // that the menu has gone.
    SetForegroundWindow(window);
    const UINT chosen = UINT(TrackPopupMenuEx(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, window, nullptr));
    PostMessageW(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (helper != nullptr)
        DestroyWindow(helper);
    return chosen;
}

} // namespace platform::win32

// The Win32 host's message box (the system's, with buttons of our own
// where the program's questions need them), file dialogs (the shell's IFileOpenDialog and IFileSaveDialog) and popup
// menus.

#include "FileFilter.h"
#include "platform/ui/WindowDefs.h"
#include "platform/ui/Win32BackEnd.h"
#include "win32/HostWindows.h"
#include "win32/WideText.h"

#include <optional>
#include <shobjidl.h>

namespace platform::win32 {

namespace {

// The program's own questions are the system's Yes/No/Cancel box with the
// first two buttons named after their answers (Alt+S or Alt+A, Alt+D); they
// answer IDYES and IDNO as Yes and No do.
struct Renamed {
    const wchar_t* yes;
    const wchar_t* no;
};

std::optional<Renamed> renamedButtons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case platform::MB_SAVEDISCARDCANCEL:
        return Renamed{L"&Save", L"&Discard"};
    case platform::MB_APPLYDISCARDCANCEL:
        return Renamed{L"&Apply", L"&Discard"};
    default:
        return std::nullopt;
    }
}

// Sets up the next message box this thread shows, from a hook that sees it
// activated before it is drawn: the buttons renamed (when names are given)
// and the box centred over its owner, as the other back end places it (the
// system centres it on the screen).
class PrepareBox {
public:
    explicit PrepareBox(std::optional<Renamed> names)
        : m_names(names), m_previous(t_current) {
        t_current = this;
        m_hook = SetWindowsHookExW(WH_CBT, hook, nullptr, GetCurrentThreadId());
    }
    ~PrepareBox() {
        unhook();
        t_current = m_previous;
    }
    PrepareBox(const PrepareBox&) = delete;
    PrepareBox& operator=(const PrepareBox&) = delete;

private:
    static LRESULT CALLBACK hook(int code, WPARAM w, LPARAM l) {
        PrepareBox* self = t_current;
        const HHOOK own = self != nullptr ? self->m_hook : nullptr;
        if (self != nullptr && code == HCBT_ACTIVATE) {
            self->unhook();
            self->prepare(reinterpret_cast<::HWND>(w));
        }
        return CallNextHookEx(own, code, w, l);
    }

    void prepare(::HWND box) const {
        if (m_names) {
            SetDlgItemTextW(box, IDYES, m_names->yes);
            SetDlgItemTextW(box, IDNO, m_names->no);
        }
        ::HWND owner = GetWindow(box, GW_OWNER);
        ::RECT over{}, own{};
        if (owner == nullptr || !GetWindowRect(owner, &over) || !GetWindowRect(box, &own))
            return;
        const int width = own.right - own.left;
        const int height = own.bottom - own.top;
        SetWindowPos(box, nullptr, over.left + (over.right - over.left - width) / 2,
                     over.top + (over.bottom - over.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void unhook() {
        if (m_hook != nullptr)
            UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
    }

    static thread_local PrepareBox* t_current;
    std::optional<Renamed> m_names;
    PrepareBox* m_previous;
    HHOOK m_hook = nullptr;
};

thread_local PrepareBox* PrepareBox::t_current = nullptr;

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

// The top-level window of `window` (a dialog for one of its controls).
::HWND topLevel(::HWND window) {
    return window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
}

} // namespace

int ShowMessageBox(::HWND owner, const std::string& text, const std::string& caption, UINT flags,
                   const std::string& detail) {
    UINT type = flags & MB_TYPEMASK;
    const std::optional<Renamed> renamed = renamedButtons(flags);
    if (renamed)
        type = MB_YESNOCANCEL;
    // The detail is a paragraph of its own below the text.
    const std::string shown = detail.empty() ? text : text + "\n\n" + detail;
    const PrepareBox prepare(renamed);
    const int pressed = MessageBoxW(topLevel(owner), Wide(shown).c_str(), Wide(caption).c_str(),
                                    type | (flags & MB_ICONMASK));
    // A box with OK alone answers OK however it was closed.
    return type == MB_OK && pressed == IDCANCEL ? IDOK : pressed;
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
    std::vector<COMDLG_FILTERSPEC> types;
    for (const auto& [name, patterns] : texts)
        types.push_back({name.c_str(), patterns.c_str()});
    if (!types.empty()) {
        dialog->SetFileTypes(UINT(types.size()), types.data());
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

    if (FAILED(dialog->Show(topLevel(ToNative(request.owner)))))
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

/*
 * Implements the scripted answers by taking the front entry of a queue for each request and
 * falling back to a fixed default when that queue is empty. Requests are recorded in public
 * vectors, which the test reads afterwards. Modal dialogs and progress windows also call back into
 * test code while they are open, so a callback can trigger further requests on the same host.
 * Timers are mere map entries that tick when FireTimer is called.
 */
#include "support/ScriptedUiHost.h"

#include "platform/ui/Dialog.h"

namespace testsupport {

using namespace platform;

// Keeps the host that was installed before. Nested hosts must be destroyed in reverse order, since
// each destructor puts back the one it found.
ScriptedUiHost::ScriptedUiHost() : m_previous(SetHost(this)) {}

ScriptedUiHost::~ScriptedUiHost() {
    SetHost(m_previous);
}

void ScriptedUiHost::QueueMessageAnswer(int buttonId) {
    m_messageAnswers.push_back(buttonId);
}

void ScriptedUiHost::QueueFileAnswer(std::optional<std::string> path) {
    m_fileAnswers.push_back(std::move(path));
}

void ScriptedUiHost::QueueMenuChoice(UINT id) {
    m_menuChoices.push_back(id);
}

void ScriptedUiHost::QueueModal(Action whileOpen, int resultIfOpen) {
    m_modals.emplace_back(std::move(whileOpen), resultIfOpen);
}

// A queued answer is returned as it is, without a check that the box has such a button.
int ScriptedUiHost::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT flags, const std::string& detail) {
    messages.push_back({text, caption, flags, owner != nullptr, detail});
    if (!m_messageAnswers.empty()) {
        const int answer = m_messageAnswers.front();
        m_messageAnswers.pop_front();
        return answer;
    }
    // The flags also carry icon bits, so the button type is masked out before comparing.
    const UINT type = flags & MB_TYPEMASK;
    return (type == MB_YESNO || type == MB_YESNOCANCEL || type == MB_SAVEDISCARDCANCEL ||
            type == MB_APPLYDISCARDCANCEL)
               ? IDYES
               : IDOK;
}

// A queued nullopt cancels just like an empty queue, which lets a test cancel one request and
// answer the next.
std::optional<std::string> ScriptedUiHost::fileAnswer(bool save, const FileDialogRequest& r) {
    fileRequests.push_back({save, r});
    if (m_fileAnswers.empty())
        return std::nullopt;
    auto answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}

bool ScriptedUiHost::OpenDocument(const std::string& path) {
    openedDocuments.push_back(path);
    return openDocumentAnswer;
}

std::optional<std::string> ScriptedUiHost::GetOpenFileName(const FileDialogRequest& r) {
    return fileAnswer(false, r);
}

std::optional<std::string> ScriptedUiHost::GetSaveFileName(const FileDialogRequest& r) {
    return fileAnswer(true, r);
}

// The chosen id is not looked up in `items`; 0 means that nothing was chosen.
UINT ScriptedUiHost::TrackPopupMenu(HWND, const std::vector<MenuItem>& items, const POINT&) {
    menus.push_back(items);
    if (m_menuChoices.empty())
        return 0;
    const UINT id = m_menuChoices.front();
    m_menuChoices.pop_front();
    return id;
}

// Queue 0 to let one window run uncancelled while a later one is cancelled.
void ScriptedUiHost::QueueProgressCancel(std::size_t update) {
    m_progressCancels.push_back(update);
}

namespace {

// Records each update with the host; cancels from the queued update on.
class ScriptedProgress : public ProgressWindow {
public:
    // Holds a reference to the host and counts itself in progressOpen until destroyed, so the host
    // must outlive it.
    ScriptedProgress(ScriptedUiHost& host, std::size_t cancelAt)
        : m_host(host), m_cancelAt(cancelAt) {
        ++m_host.progressOpen;
    }
    ~ScriptedProgress() override { --m_host.progressOpen; }
    bool Update(const std::string& text, std::uint64_t done, std::uint64_t total) override {
        const ScriptedUiHost::ProgressUpdate update{text, done, total};
        // Runs before the update is recorded, so the callback does not yet find it in
        // progressUpdates.
        if (m_host.whileProgress)
            m_host.whileProgress(update);
        m_host.progressUpdates.push_back(update);
        ++m_updates;
        // False means cancel. With m_cancelAt 2 the first call gives 1 < 2, true; the second gives
        // 2 < 2, false, and so do later ones.
        return m_cancelAt == 0 || m_updates < m_cancelAt;
    }

private:
    ScriptedUiHost& m_host;
    std::size_t m_cancelAt;
    std::size_t m_updates = 0;
};

} // namespace

std::unique_ptr<ProgressWindow> ScriptedUiHost::BeginProgress(HWND, const std::string& title,
                                                              unsigned) {
    progressTitles.push_back(title);
    std::size_t cancelAt = 0;
    if (!m_progressCancels.empty()) {
        cancelAt = m_progressCancels.front();
        m_progressCancels.pop_front();
    }
    return std::make_unique<ScriptedProgress>(*this, cancelAt);
}

int ScriptedUiHost::RunModal(CDialog& dialog) {
    Action action;
    int result = IDCANCEL;
    if (!m_modals.empty()) {
        // The entry leaves the queue before the loop starts, so a nested dialog opened by the
        // action takes the next entry and not this one again.
        std::tie(action, result) = m_modals.front();
        m_modals.pop_front();
    }
    // Runs once the dialog's own modal loop is going, so that it acts on the
    // dialog exactly as the user would.
    dialog.RunWhenShown([&dialog, action, result] {
        if (action)
            action(dialog);
        // The action may have ended the dialog already; its own result must then stand.
        if (dialog.IsOpen())
            dialog.EndDialog(result);
    });
    const int code = dialog.RunModalLoop();
    // Recorded after the loop, so a nested dialog comes before its outer one, and the caption is
    // the one at closing.
    modalRuns.push_back({dialog.TemplateId(), dialog.GetWindowText(), code});
    return code;
}

// Starting an id that already runs on this dialog replaces its interval. Different dialogs can use
// the same id, as the key includes the dialog's address.
bool ScriptedUiHost::StartTimer(CDialog& dialog, UINT id, UINT ms) {
    m_timers[{&dialog, id}] = ms;
    return true;
}

bool ScriptedUiHost::StopTimer(CDialog& dialog, UINT id) {
    return m_timers.erase({&dialog, id}) > 0;
}

void ScriptedUiHost::StopAllTimers(CDialog& dialog) {
    std::erase_if(m_timers, [&dialog](const auto& t) { return t.first.first == &dialog; });
}

bool ScriptedUiHost::TimerRunning(const CDialog& dialog, UINT id) const {
    return m_timers.count({&dialog, id}) > 0;
}

// Gives 0 for a timer that is not running.
UINT ScriptedUiHost::TimerInterval(const CDialog& dialog, UINT id) const {
    auto it = m_timers.find({&dialog, id});
    return it == m_timers.end() ? 0 : it->second;
}

// The timer stays registered after the tick and can be fired again. No iterator is held during the
// dispatch, so the handler may stop or restart timers.
bool ScriptedUiHost::FireTimer(CDialog& dialog, UINT id) {
    if (!TimerRunning(dialog, id))
        return false;
    dialog.DispatchTimer(id);
    return true;
}

} // namespace testsupport

#pragma once
// A UI host for tests. It answers every modal request from queues filled by
// the test, records what was asked, and runs timers only when the test fires
// them. Installed for its lifetime (the previous host comes back after).
//
// Modal dialogs run their real modal loop; as soon as the loop runs, the
// next queued action is called with the dialog (it may press keys, click,
// open nested dialogs, fire timers) and the dialog is then ended with the
// action's result unless the action ended it already. With no action queued
// a dialog ends at once with IDCANCEL.

#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ScriptedUiHost : public platform::UiHost {
public:
    struct Message {
        std::string text;
        std::string caption;
        platform::UINT flags;
        platform::UINT icon() const { return flags & platform::MB_ICONMASK; }
        bool owned; // had an owner window
        std::string detail;
    };
    struct FileRequest {
        bool save;
        platform::FileDialogRequest request;
    };
    struct ProgressUpdate {
        std::string text;
        std::uint64_t done;
        std::uint64_t total;
    };
    struct ModalRun {
        platform::UINT templateId;
        std::string caption;
        int result;
    };
    using Action = std::function<void(platform::CDialog&)>;

    ScriptedUiHost();
    ~ScriptedUiHost() override;

    // ---- answers, each used once in order
    void QueueMessageAnswer(int buttonId);                 // default: the first button
    void QueueFileAnswer(std::optional<std::string> path); // default: cancel
    void QueueMenuChoice(platform::UINT id);               // default: nothing chosen
    void QueueModal(Action whileOpen, int resultIfOpen = platform::IDCANCEL);
    // The next progress window reports Cancel from its `update`-th Update
    // on (1: the first); `whileOpen`, when given, runs at each Update first.
    void QueueProgressCancel(std::size_t update);
    std::function<void(const ProgressUpdate&)> whileProgress;

    // ---- records
    std::vector<Message> messages;
    std::vector<FileRequest> fileRequests;
    std::vector<std::vector<platform::MenuItem>> menus;
    std::vector<ModalRun> modalRuns;         // in the order the runs ended
    std::vector<std::string> progressTitles; // one per progress window begun
    std::vector<ProgressUpdate> progressUpdates;
    std::size_t progressOpen = 0; // progress windows not yet ended
    std::vector<std::string> openedDocuments; // paths given to OpenDocument
    bool openDocumentAnswer = true;           // what OpenDocument answers

    // ---- timers
    bool TimerRunning(const platform::CDialog& dialog, platform::UINT id) const;
    platform::UINT TimerInterval(const platform::CDialog& dialog, platform::UINT id) const;
    // Delivers one tick of a running timer; false when it does not run.
    bool FireTimer(platform::CDialog& dialog, platform::UINT id);

    // ---- UiHost
    bool OpenDocument(const std::string& path) override;
    int MessageBox(platform::HWND owner, const std::string& text, const std::string& caption,
                   platform::UINT flags, const std::string& detail) override;
    std::optional<std::string> GetOpenFileName(const platform::FileDialogRequest& r) override;
    std::optional<std::string> GetSaveFileName(const platform::FileDialogRequest& r) override;
    platform::UINT TrackPopupMenu(platform::HWND owner,
                                  const std::vector<platform::MenuItem>& items,
                                  const platform::POINT& globalPos) override;
    int RunModal(platform::CDialog& dialog) override;
    std::unique_ptr<platform::ProgressWindow>
    BeginProgress(platform::HWND owner, const std::string& title, unsigned delayMs) override;
    bool StartTimer(platform::CDialog& dialog, platform::UINT id, platform::UINT ms) override;
    bool StopTimer(platform::CDialog& dialog, platform::UINT id) override;
    void StopAllTimers(platform::CDialog& dialog) override;

private:
    std::optional<std::string> fileAnswer(bool save, const platform::FileDialogRequest& r);

    platform::UiHost* m_previous;
    std::deque<int> m_messageAnswers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::deque<platform::UINT> m_menuChoices;
    std::deque<std::pair<Action, int>> m_modals;
    std::deque<std::size_t> m_progressCancels;
    std::map<std::pair<const platform::CDialog*, platform::UINT>, platform::UINT> m_timers;
};

} // namespace testsupport

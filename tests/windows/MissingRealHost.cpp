// The back end's real UI host for a test build without one: every test here
// installs the scripted host, so any call that reaches this one is a fault
// of the test and ends the run with a message.

#include "RealHost.h"
#include "platform/ui/UiHost.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

[[noreturn]] void noHost(const char* call) {
    std::fprintf(stderr, "%s reached the real UI host, which this test build lacks\n", call);
    std::abort();
}

class MissingHost : public UiHost {
public:
    int MessageBox(HWND, const std::string&, const std::string&, UINT,
                   const std::string&) override {
        noHost("MessageBox");
    }
    std::optional<std::string> GetOpenFileName(const FileDialogRequest&) override {
        noHost("GetOpenFileName");
    }
    std::optional<std::string> GetSaveFileName(const FileDialogRequest&) override {
        noHost("GetSaveFileName");
    }
    UINT TrackPopupMenu(HWND, const std::vector<MenuItem>&, const POINT&) override {
        noHost("TrackPopupMenu");
    }
    int RunModal(CDialog&) override { noHost("RunModal"); }
    std::unique_ptr<ProgressWindow> BeginProgress(HWND, const std::string&, unsigned) override {
        noHost("BeginProgress");
    }
    bool StartTimer(CDialog&, UINT, UINT) override { noHost("StartTimer"); }
    bool StopTimer(CDialog&, UINT) override { noHost("StopTimer"); }
    void StopAllTimers(CDialog&) override { noHost("StopAllTimers"); }
    bool OpenDocument(const std::string&) override { noHost("OpenDocument"); }
};

} // namespace

UiHost& detail::RealHost() {
    static MissingHost host;
    return host;
}

} // namespace platform

/*
 * Builds dialogs from control lines and records which of their handlers ran. MakeTemplate puts the
 * lines into a fixed dialog text and parses it, a TestDialog takes the result, and its overrides
 * append to one list that a test can compare. UiTest ensures the application before each test body
 * and holds the host, which is constructed before SetUp runs.
 */
#pragma once
// A dialog made from a template written in the test, run modally through
// the scripted host.

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "support/ScriptedUiHost.h"
#include "support/TestApp.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace uitest {

// The END line is appended directly, so controls must finish with a newline. extraStyle continues
// the STYLE line and must bring its own " | ". A text that does not parse fails the test, but an
// empty template is still returned and the caller goes on.
inline platform::DialogTemplate MakeTemplate(const std::string& controls,
                                             const std::string& extraStyle = "") {
    const std::string text =
        "DIALOG 7\nCAPTION \"Test\"\nFONT 8, \"MS Sans Serif\"\nSIZE 200, 120\n"
        "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU" +
        extraStyle + "\nBEGIN\n" + controls + "END\n";
    auto parsed = platform::ParseDialogTemplate(text);
    EXPECT_TRUE(parsed.dialog.has_value()) << parsed.error;
    return parsed.dialog.value_or(platform::DialogTemplate{});
}

// A dialog whose exchange, commands and overridables the test sets.
class TestDialog : public platform::CDialog {
public:
    explicit TestDialog(platform::DialogTemplate t) : CDialog(std::move(t)) {}

    std::function<void(platform::DataExchange&)> exchange;
    std::vector<std::string> calls; // "OnOK", "OnCancel", "sys:<id>", "timer:<id>", "cmd:<id>"
    // When false, a system command is recorded and goes no further.
    bool defaultSysCommand = true;

    void DoDataExchange(platform::DataExchange& dx) override {
        if (exchange)
            exchange(dx);
    }
    void OnOK() override {
        // Recorded before the base class acts, so the list keeps the order in which handlers were
        // entered.
        calls.push_back("OnOK");
        CDialog::OnOK();
    }
    void OnCancel() override {
        calls.push_back("OnCancel");
        CDialog::OnCancel();
    }
    void OnSysCommand(platform::UINT id, platform::LONG param) override {
        calls.push_back("sys:" + std::to_string(id));
        if (defaultSysCommand)
            CDialog::OnSysCommand(id, param);
    }
    void OnTimer(platform::UINT id) override { calls.push_back("timer:" + std::to_string(id)); }
    void OnButton() { calls.push_back("cmd"); }
    template <class T> void Map(int id, platform::UINT code, void (T::*h)()) {
        MapCommand(id, code, h);
    }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureApp(); }
    testsupport::ScriptedUiHost host;
};

} // namespace uitest

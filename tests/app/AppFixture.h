#pragma once
// Runs the main dialog the way start-up does, with the scripted host
// answering its modal requests.

#include "app/CTessalyApp.h"
#include "app/CTessalyDlg.h"
#include "effects/EffectTable.h"
#include "platform/Resources.h"
#include "platform/testing/TestHooks.h"
#include "support/ScriptedUiHost.h"
#include "support/TestApp.h"

#include <functional>
#include <gtest/gtest.h>

namespace apptest {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureApp();
        effects::EffectTableRestoreDefaults();
    }
    void TearDown() override {
        platform::SetResourceFilter({});
        effects::EffectTableRestoreDefaults();
    }

    // Runs the main dialog modally; `whileOpen` acts on it, then it is
    // cancelled unless it has ended. Returns DoModal's result.
    int RunMain(CTessalyDlg& dlg, std::function<void(CTessalyDlg&)> whileOpen) {
        host.QueueModal(
            [whileOpen](platform::CDialog& d) { whileOpen(static_cast<CTessalyDlg&>(d)); });
        return dlg.DoModal();
    }

    testsupport::ScriptedUiHost host;
};

} // namespace apptest

#pragma once
// The effect list and the effect editor run modally through the scripted
// host, with the table, the cell pictures and the built-in effect pictures
// set up as start-up and the main dialog leave them.

#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "effects/dialogs/CAdvancedDlg.h"
#include "effects/dialogs/CEffectDlg.h"
#include "platform/TempFile.h"
#include "platform/ui/WindowDefs.h"
#include "support/DibBuilder.h"
#include "support/ScriptedUiHost.h"
#include "support/TestApp.h"
#include "support/UiDriver.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace effectstest {

// A one-bit BMP file of `width` by `height` pixels; `lit(x, y)` (y counted
// from the top) gives the pixels of colour index 1. The colour table maps 0
// to `colour0` and 1 to `colour1` (0xRRGGBB).
inline std::string OneBitBmp(int width, int height, const std::function<bool(int, int)>& lit,
                             std::uint32_t colour0 = 0x000000, std::uint32_t colour1 = 0xFFFFFF) {
    dibtest::Picture p;
    p.width = width;
    p.height = height;
    p.bitCount = 1;
    p.palette = {colour0, colour1};
    p.pixel = [&lit](int x, int y) { return lit(x, y) ? 1u : 0u; };
    const dibtest::Bytes file = dibtest::BmpFile(dibtest::PackDib(p));
    return std::string(file.begin(), file.end());
}

class EffectDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureApp();
        ASSERT_FALSE(m_dir.Path().empty());
        effects::EffectTableRestoreDefaults();
        effects::LoadSharedPictures();
        ASSERT_NE(effects::g_hCellLit, nullptr);
        ASSERT_NE(effects::g_hCellUnlit, nullptr);
        for (int i = 0; i < effects::EFFECT_COUNT; ++i)
            effects::EffectSetFileName(i, effects::kStandardFileName);
    }
    void TearDown() override { effects::EffectTableRestoreDefaults(); }

    // A file `name` in the test's own folder holding `bytes`; returns its path.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string path = m_dir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir() const { return m_dir.Path(); }

    // Runs the editor for row `index`; `whileOpen` acts on it, then it is
    // cancelled unless it has ended. Returns DoModal's result.
    int RunEditor(int index, const std::function<void(effects::CEffectDlg&)>& whileOpen) {
        effects::CEffectDlg dlg;
        dlg.m_nEffect = index;
        host.QueueModal(
            [whileOpen](platform::CDialog& d) { whileOpen(static_cast<effects::CEffectDlg&>(d)); });
        return dlg.DoModal();
    }

    // Replaces the text of edit `id` by typing `text` into it: the focus put
    // into the edit selects its whole text, Delete removes it.
    static void Type(platform::CDialog& d, int id, const std::string& text) {
        const platform::HWND edit = d.GetDlgItem(id);
        ASSERT_NE(edit, nullptr) << id;
        d.GotoDlgCtrl(id);
        testsupport::PressKey(edit, "Delete");
        testsupport::Type(edit, text);
        ASSERT_EQ(d.GetDlgItemText(id), text) << id;
    }

    // Clicks a push button, a check box or a radio button on its indicator.
    static void Click(platform::CDialog& d, int id) {
        const platform::HWND w = d.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        const platform::RECT r = testsupport::ControlRect(w);
        testsupport::ClickAt(w, platform::POINT{6, (r.bottom - r.top) / 2});
    }

    // Fires the preview timer `n` times.
    void Tick(platform::CDialog& d, int n) {
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(host.FireTimer(d, effects::CEffectDlg::PREVIEW_TIMER_ID));
    }

    testsupport::ScriptedUiHost host;

private:
    platform::TempFolder m_dir;
};

} // namespace effectstest

#pragma once
// The effect list and the effect editor run modally through the scripted
// host, with the table, the cell pictures and the built-in effect pictures
// set up as start-up and the main dialog leave them.

#include "effects/CAdvancedDlg.h"
#include "effects/CEffectDlg.h"
#include "effects/CellPictures.h"
#include "effects/EffectTable.h"
#include "platform/ui/PreviewWidget.h"
#include "platform/ui/WindowDefs.h"
#include "support/ScriptedUiHost.h"
#include "support/TestApp.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace effectstest {

// Colours as the surfaces hold them (0xRRGGBB).
inline constexpr std::uint32_t LIT_CENTRE = 0xFCD000;
inline constexpr std::uint32_t UNLIT_CENTRE = 0x313232;

// A one-bit BMP file of `width` by `height` pixels; `lit(x, y)` (y counted
// from the top) gives the pixels of colour index 1. The colour table maps 0
// to `colour0` and 1 to `colour1` (0xRRGGBB).
inline std::string OneBitBmp(int width, int height, const std::function<bool(int, int)>& lit,
                             std::uint32_t colour0 = 0x000000, std::uint32_t colour1 = 0xFFFFFF) {
    const int stride = (width + 31) / 32 * 4;
    const std::uint32_t bitsOffset = 14 + 40 + 8;
    const std::uint32_t fileSize = bitsOffset + std::uint32_t(stride * height);
    std::string b;
    auto u16 = [&b](std::uint32_t v) {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    };
    auto u32 = [&u16](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto colour = [&b](std::uint32_t rgb) {
        b += char(rgb & 0xFF);
        b += char((rgb >> 8) & 0xFF);
        b += char((rgb >> 16) & 0xFF);
        b += '\0';
    };
    b += "BM";
    u32(fileSize);
    u32(0);
    u32(bitsOffset);
    u32(40);
    u32(std::uint32_t(width));
    u32(std::uint32_t(height));
    u16(1);
    u16(1);
    for (int i = 0; i < 6; ++i)
        u32(0); // no compression, image size, resolution, colours used, important
    colour(colour0);
    colour(colour1);
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored; // rows bottom-up
        std::string row(std::size_t(stride), '\0');
        for (int x = 0; x < width; ++x)
            if (lit(x, y))
                row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | (0x80 >> (x % 8)));
        b += row;
    }
    return b;
}

// The editor's preview widget; null when it has none.
inline platform::PreviewWidget* Preview(platform::CDialog& d) {
    return d.Window() ? d.Window()->findChild<platform::PreviewWidget*>() : nullptr;
}

// The centre pixel of cell (row, col) on the preview's surface.
inline std::uint32_t CellCentre(platform::CDialog& d, int row, int col) {
    platform::PreviewWidget* p = Preview(d);
    return p ? p->Surface().pixel(col * 5 + 2, row * 5 + 2) & 0xFFFFFF : 0xDEADBEEF;
}

class EffectDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureApp();
        ASSERT_TRUE(m_dir.isValid());
        effects::EffectTableRestoreDefaults();
        effects::LoadSharedPictures();
        ASSERT_NE(effects::g_hCellLit, nullptr);
        ASSERT_NE(effects::g_hCellUnlit, nullptr);
        for (int i = 0; i < effects::EFFECT_COUNT; ++i)
            effects::EffectSetFileName(i, effects::STANDARD_FILE_NAME);
    }
    void TearDown() override { effects::EffectTableRestoreDefaults(); }

    // A file `name` in the test's own folder holding `bytes`; returns its path.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir() const { return m_dir.path().toStdString(); }

    // Runs the editor for row `index`; `whileOpen` acts on it, then it is
    // cancelled unless it has ended. Returns DoModal's result.
    int RunEditor(int index, const std::function<void(effects::CEffectDlg&)>& whileOpen) {
        effects::CEffectDlg dlg;
        dlg.m_nEffect = index;
        host.QueueModal(
            [whileOpen](platform::CDialog& d) { whileOpen(static_cast<effects::CEffectDlg&>(d)); });
        return dlg.DoModal();
    }

    // Replaces the text of edit `id` by typing `text` into it.
    static void Type(platform::CDialog& d, int id, const QString& text) {
        QWidget* edit = d.GetDlgItem(id);
        ASSERT_NE(edit, nullptr) << id;
        d.GotoDlgCtrl(id);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        ASSERT_EQ(d.GetDlgItemText(id), text.toStdString()) << id;
    }

    // Clicks a push button, a check box or a radio button on its indicator.
    static void Click(platform::CDialog& d, int id) {
        QWidget* w = d.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }

    // Fires the preview timer `n` times.
    void Tick(platform::CDialog& d, int n) {
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(host.FireTimer(d, effects::CEffectDlg::PREVIEW_TIMER_ID));
    }

    testsupport::ScriptedUiHost host;

private:
    QTemporaryDir m_dir;
};

} // namespace effectstest

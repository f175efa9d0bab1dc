// "Write Again" (Ctrl+R) and "Write again when a file changes" in the main
// dialog: the last style file written again without the save dialog, with
// the bytes the batch compiler writes for the same project, the same
// progress, Cancel and messages, and the status line telling when and why.
#include "CompileDialogFixture.h"
#include "StyleTool.h"
#include "platform/ui/WindowDefs.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <sstream>

using namespace platform;
using apptest::CompileTest;
using testing_cfb::ReadWholeFile;

namespace {

class WriteAgainTest : public CompileTest {
protected:
    std::string project() const { return root() + "/harbour.json"; }
    std::string picture() const { return root() + "/netget.bmp"; }

    // A project naming colours and an effect picture.
    void writeProject() {
        component("colors.txt", "Face:1,2,3");
        component("netget.bmp", "BM first picture");
        ASSERT_TRUE(testing_cfb::WriteWholeFile(
            project(), R"({ "description": "Harbour", "colors": "colors.txt",
                "effects": { "NETGET": { "file": "netget.bmp" } } })"));
    }

    // Saves as image editors and vim save: a new file renamed over the old.
    void saveByRename(const std::string& name, const std::string& bytes) {
        component(name + ".new", bytes);
        // std::filesystem's rename replaces the old file on every system
        // (std::rename does not on Windows).
        std::error_code error;
        std::filesystem::rename(root() + "/" + name + ".new", root() + "/" + name, error);
        ASSERT_FALSE(error) << error.message();
    }

    // The style file `tessaly-style compile` writes for the project now.
    std::string batchCompiled() {
        const std::string batch = outDir() + "/batch.style";
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(tools::StyleTool(out, err).Run({"compile", project(), "-o", batch}), 0)
            << err.str();
        const std::string bytes = ReadWholeFile(batch);
        std::filesystem::remove(batch);
        return bytes;
    }

    static void ctrlR(CTessalyDlg& d) {
        d.GotoDlgCtrl(CTessalyDlg::IDC_DESCRIPTION);
        testsupport::PressKey(d.GetDlgItem(CTessalyDlg::IDC_DESCRIPTION), "Ctrl+R");
    }

    // The watch's timer for as long as a change takes to settle.
    void halfASecond(CTessalyDlg& d) {
        for (int tick = 0; tick < 5; ++tick)
            ASSERT_TRUE(host.FireTimer(d, app::WriteAgain::WATCH_TIMER_ID)) << tick;
    }

    static std::string status(CTessalyDlg& d) { return d.GetDlgItemText(CTessalyDlg::IDC_STATUS); }
};

TEST_F(WriteAgainTest, WritesTheLastStyleFileAgainWithoutAskingWithTheBatchCompilersBytes) {
    writeProject();
    host.QueueFileAnswer(output());
    std::string first;
    std::string again;
    std::vector<std::string> bytes;
    CTessalyDlg dlg;
    dlg.m_strStartFile = project();
    RunMain(dlg, [&](CTessalyDlg& d) {
        // Before any write it is "Write Style File": the save dialog asks.
        ctrlR(d);
        ASSERT_EQ(host.fileRequests.size(), 1u);
        first = status(d);
        bytes.push_back(ReadWholeFile(output()));
        saveByRename("colors.txt", "Face:4,5,6");
        d.SendCommand(CTessalyDlg::IDC_WRITE_AGAIN, BN_CLICKED);
        bytes.push_back(ReadWholeFile(output()));
        saveByRename("netget.bmp", "BM second picture");
        ctrlR(d);
        again = status(d);
    });
    EXPECT_EQ(host.fileRequests.size(), 1u) << "Write Again asks nothing";
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.progressTitles, std::vector<std::string>(3, "Writing Style File"));
    EXPECT_EQ(first.rfind("Wrote " + output() + " (", 0), 0u) << first;
    EXPECT_EQ(first.find(": "), std::string::npos) << "the user chose the file: " << first;
    EXPECT_EQ(again.rfind("Wrote " + output() + " (", 0), 0u) << again;
    EXPECT_NE(again.find(" at "), std::string::npos) << again;
    EXPECT_EQ(again.substr(again.size() - 15), ": written again") << again;
    EXPECT_NE(bytes[0], bytes[1]);
    EXPECT_EQ(ReadWholeFile(output()), batchCompiled());
}

TEST_F(WriteAgainTest, WritesAgainWhenANamedFileChangesOnlyWhileChecked) {
    writeProject();
    host.QueueFileAnswer(output());
    std::vector<std::string> statuses;
    std::string beforeCancel;
    std::string afterCancel;
    std::string unchecked;
    CTessalyDlg dlg;
    dlg.m_strStartFile = project();
    RunMain(dlg, [&](CTessalyDlg& d) {
        testsupport::ClickAt(d.GetDlgItem(CTessalyDlg::IDC_WRITE_ON_CHANGE), POINT{4, 4});
        ASSERT_EQ(d.IsDlgButtonChecked(CTessalyDlg::IDC_WRITE_ON_CHANGE), 1u);
        // Nothing written yet: nothing to write again.
        EXPECT_FALSE(host.FireTimer(d, app::WriteAgain::WATCH_TIMER_ID));
        pressEnter(d);
        ASSERT_TRUE(host.TimerRunning(d, app::WriteAgain::WATCH_TIMER_ID));
        halfASecond(d);
        EXPECT_EQ(host.progressTitles.size(), 1u) << "nothing changed, nothing written";

        // The effect's picture saved by rename, then the colours in place.
        saveByRename("netget.bmp", "BM second picture");
        halfASecond(d);
        statuses.push_back(status(d));
        component("colors.txt", "Face:7,8,9");
        halfASecond(d);
        statuses.push_back(status(d));

        // Cancel in the progress window leaves the file as it was.
        beforeCancel = ReadWholeFile(output());
        host.QueueProgressCancel(1);
        saveByRename("colors.txt", "Face:0,0,0");
        halfASecond(d);
        afterCancel = ReadWholeFile(output());

        // Cleared: changes write nothing.
        testsupport::ClickAt(d.GetDlgItem(CTessalyDlg::IDC_WRITE_ON_CHANGE), POINT{4, 4});
        EXPECT_FALSE(host.TimerRunning(d, app::WriteAgain::WATCH_TIMER_ID));
        saveByRename("colors.txt", "Face:1,1,1");
        unchecked = ReadWholeFile(output());
    });
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.progressTitles.size(), 4u);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].substr(statuses[0].size() - 20), ": netget.bmp changed") << statuses[0];
    EXPECT_EQ(statuses[1].substr(statuses[1].size() - 20), ": colors.txt changed") << statuses[1];
    EXPECT_EQ(afterCancel, beforeCancel);
    EXPECT_EQ(unchecked, beforeCancel);
    EXPECT_TRUE(listing(tempDir()).empty()) << "a temporary file was left behind";
    // The last good write is what the batch compiler writes for the
    // project as it was then.
    saveByRename("colors.txt", "Face:7,8,9");
    EXPECT_EQ(beforeCancel, batchCompiled());
}

TEST_F(WriteAgainTest, AFailedWriteIsToldAndKeepsTheLastStyleFile) {
    writeProject();
    host.QueueFileAnswer(output());
    std::string written;
    CTessalyDlg dlg;
    dlg.m_strStartFile = project();
    RunMain(dlg, [&](CTessalyDlg& d) {
        testsupport::ClickAt(d.GetDlgItem(CTessalyDlg::IDC_WRITE_ON_CHANGE), POINT{4, 4});
        pressEnter(d);
        written = ReadWholeFile(output());
        std::filesystem::remove(root() + "/colors.txt");
        halfASecond(d);
        EXPECT_EQ(status(d), "");
        // Fixed, it writes again.
        component("colors.txt", "Face:2,2,2");
        halfASecond(d);
        EXPECT_EQ(status(d).substr(status(d).size() - 20), ": colors.txt changed");
    });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              stylefile::OutcomeMessage(stylefile::CompileOutcome::WriteFailed));
    EXPECT_NE(host.messages[0].detail.find("colors.txt"), std::string::npos)
        << host.messages[0].detail;
    EXPECT_EQ(ReadWholeFile(output()), batchCompiled());
    EXPECT_NE(ReadWholeFile(output()), written);
}

} // namespace

// "Preview Style..." in the main dialog: the style as the dialog would write
// it, as its sheet, handed to the desktop's browser; the user's fields and
// effect edits stay as they were, and a failure is told without opening
// anything.
#include "CompileDialogFixture.h"
#include "effects/EffectTable.h"
#include "platform/ui/WindowDefs.h"

using namespace platform;
using apptest::CompileTest;
using apptest::Sep;
using testing_cfb::ReadWholeFile;

namespace {

class StylePreviewTest : public CompileTest {
protected:
    // The project each test may write and open; the first test expects its page to be called
    // harbour.html.
    std::string project() const { return root() + "/harbour.json"; }
};

TEST_F(StylePreviewTest, TheSheetOfWhatTheDialogHoldsOpensInTheBrowser) {
    component("colors.txt", "Face:1,2,3\nText:0,0,0\n");
    ASSERT_TRUE(testing_cfb::WriteWholeFile(project(),
                                            R"({ "description": "Harbour", "colors": "colors.txt",
            "effects": { "NETGET": { "interval": 60 } } })"));
    std::string page, html;
    {
        // The inner scope separates two moments: after RunMain returns the page must still exist,
        // and once the dialog is destroyed it must be gone.
        CTessalyDlg dlg;
        // Set before RunMain, so that the dialog opens with this project loaded.
        dlg.m_strStartFile = project();
        RunMain(dlg, [&](CTessalyDlg& d) {
            // Typed, not saved: the sheet shows what the dialog holds now.
            d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "Harbour at night");
            d.SendCommand(CTessalyDlg::IDC_PREVIEW_STYLE, BN_CLICKED);
            ASSERT_EQ(host.openedDocuments.size(), 1u);
            page = host.openedDocuments[0];
            // Read now, because the file no longer exists when the text is searched below.
            html = ReadWholeFile(page);
            // Row 1 is NETGET, and 60 is the interval from the project: previewing must not
            // disturb the row.
            EXPECT_EQ(effects::EffectRowNumbers(1).interval, 60u);
            // A null name is turned into an empty string, so it fails the comparison instead of
            // being read as text.
            EXPECT_EQ(effects::EffectTable.fileName[1] == nullptr
                          ? std::string()
                          : effects::EffectTable.fileName[1],
                      "(Standard)");
            EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "Harbour at night");
        });
        EXPECT_TRUE(std::filesystem::exists(page)) << "the page stays while the program runs";
    }
    // The streamed part is evaluated only when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
    EXPECT_TRUE(page.ends_with(Sep("/harbour.html"))) << page;
    EXPECT_NE(html.find("<h1>Harbour at night</h1>"), std::string::npos);
    EXPECT_NE(html.find("class=\"swatch\""), std::string::npos);
    // 60 comes from the project. The two 5s are not given there, so the row's remaining numbers
    // must reach the sheet too.
    EXPECT_NE(html.find(",60,5,5</code>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(page)) << "the page goes with the dialog";
}

TEST_F(StylePreviewTest, AFailureIsToldAndNothingOpens) {
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        // Nothing creates this file, so building the sheet fails before there is a page to open.
        d.SetDlgItemText(CTessalyDlg::IDC_COLORS, root() + "/missing.txt");
        d.SendCommand(CTessalyDlg::IDC_PREVIEW_STYLE, BN_CLICKED);
    });
    EXPECT_TRUE(host.openedDocuments.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].detail.find("missing.txt"), std::string::npos)
        << host.messages[0].detail;
}

TEST_F(StylePreviewTest, NoBrowserIsToldWithThePage) {
    // The host still records the document it was asked to open, so one entry is expected below
    // although the answer is no.
    host.openDocumentAnswer = false;
    CTessalyDlg dlg;
    RunMain(dlg,
            [&](CTessalyDlg& d) { d.SendCommand(CTessalyDlg::IDC_PREVIEW_STYLE, BN_CLICKED); });
    ASSERT_EQ(host.openedDocuments.size(), 1u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "No program was found to show the style's page.");
    EXPECT_EQ(host.messages[0].detail, host.openedDocuments[0]);
}

} // namespace

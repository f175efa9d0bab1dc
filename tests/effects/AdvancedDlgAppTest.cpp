// "Advanced..." in the main dialog: the effect list and editor it opens
// change the effect table, and the next "Write Style File" carries the edit.
#include "EffectDialogsFixture.h"
#include "StyleReadback.h"
#include "app/CTessalyDlg.h"

#include <vector>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;

namespace {

class AdvancedTest : public EffectDialogTest {
protected:
    void SetUp() override {
        EffectDialogTest::SetUp();
        // The remembered output folder goes to a settings folder of the test's own.
        testsupport::UseSettingsFolder(dir());
    }
};

} // namespace

TEST_F(AdvancedTest, AnEffectEditedFromAdvancedReachesTheWrittenStyleFile) {
    const std::string output = dir() + "/edited.style";
    const std::string picture =
        effectstest::OneBitBmp(16, 16, [](int x, int) { return x % 3 == 0; });
    const std::string path = file("tip.bmp", picture);
    CTessalyDlg main;
    // The answers are queued in the order the dialogs open: main, list, editor. They nest, so the
    // click on Advanced returns only once the list and the editor are done.
    host.QueueModal([&](CDialog& d) {
        testsupport::Click(d.GetDlgItem(CTessalyDlg::IDC_ADVANCED));
        EXPECT_TRUE(d.IsOpen());
        // The output path has to be waiting before Return is pressed, because that key starts the
        // write that asks for it.
        host.QueueFileAnswer(output);
        d.GotoDlgCtrl(CTessalyDlg::IDC_DESCRIPTION);
        testsupport::PressKey(d.GetDlgItem(CTessalyDlg::IDC_DESCRIPTION), "Return");
    });
    host.QueueModal([&](CDialog& list) {
        std::vector<int> found;
        for (int i = 0; i < list.GetCount(CAdvancedDlg::IDC_EFFECT_LIST); ++i)
            if (list.GetListText(CAdvancedDlg::IDC_EFFECT_LIST, i) == "TIP")
                found.push_back(i);
        // The row is found by its text, so the list order may change, but the name must occur
        // exactly once.
        ASSERT_EQ(found.size(), 1u);
        // A double-click: the first click selects, the second opens.
        const HWND box = list.GetDlgItem(CAdvancedDlg::IDC_EFFECT_LIST);
        testsupport::ClickListItem(box, found[0]);
        testsupport::DoubleClickListItem(box, found[0]);
        testsupport::Click(list.GetDlgItem(IDOK));
    });
    host.QueueModal([&](CDialog& editor) {
        EXPECT_EQ(editor.GetDlgItemText(CEffectDlg::IDC_FILE), "(Standard)");
        Click(editor, CEffectDlg::IDC_MEMORY);
        Click(editor, CEffectDlg::IDC_FLIP);
        Type(editor, CEffectDlg::IDC_FILE, path);
        Type(editor, CEffectDlg::IDC_HEIGHT, "12");
        // Refresh takes over the fields as they stand, here the picture and height 12. Escape
        // afterwards drops the later width but not what was refreshed.
        Click(editor, CEffectDlg::IDC_REFRESH);
        Type(editor, CEffectDlg::IDC_WIDTH, "9"); // typed after Refresh: lost
        testsupport::PressKey(editor.GetDlgItem(CEffectDlg::IDC_WIDTH), "Escape");
    });
    // The queued lambdas run inside this call and hold references to the locals above, which must
    // still be alive.
    main.DoModal();

    // Runs are recorded as dialogs close, so the innermost comes first: editor, list, main.
    ASSERT_EQ(host.modalRuns.size(), 3u);
    EXPECT_EQ(host.modalRuns[0].caption, "TIP");
    EXPECT_EQ(host.modalRuns[1].caption, "Dialog Effects");
    EXPECT_EQ(host.modalRuns[1].result, IDOK);
    EXPECT_TRUE(host.messages.empty());
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output, &error);
    ASSERT_FALSE(elements.empty()) << error;
    // The last number is the refreshed height 12, and the 9 typed as width is nowhere in it.
    EXPECT_EQ(elements.at("TIP/Info").bytes, "18,1,0,100,5,12");
    EXPECT_EQ(elements.at("TIP/Bitmap").bytes, picture);
    // An effect that was not edited is written with its own values, so the edit touched TIP alone.
    EXPECT_EQ(elements.at("ROOM/Info").bytes, "8,1,0,100,5,5");
}

// The effect list: its sorted names, the editor that a name opens (by
// "Edit..." or a double-click) and nothing for no selection.
#include "EffectDialogsFixture.h"

#include <vector>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;

namespace {

// The index of the one list item `text`, or -1 (a failure) when the list
// has no such item or more than one.
int ItemOf(CDialog& d, const std::string& text) {
    // The loop runs on past a match so that a duplicate is counted too. With two equal items,
    // `count` ends at 2 and the result is -1, not the later index.
    int found = -1, count = 0;
    for (int i = 0; i < d.GetCount(CAdvancedDlg::IDC_EFFECT_LIST); ++i)
        if (d.GetListText(CAdvancedDlg::IDC_EFFECT_LIST, i) == text) {
            found = i;
            ++count;
        }
    // EXPECT does not leave the function, so the failure is reported here and the caller still
    // gets -1.
    EXPECT_EQ(count, 1) << text;
    return count == 1 ? found : -1;
}

// Selects list item `text` with a click; returns its index.
int SelectByClick(CDialog& d, const std::string& text) {
    const int index = ItemOf(d, text);
    if (index >= 0)
        testsupport::ClickListItem(d.GetDlgItem(CAdvancedDlg::IDC_EFFECT_LIST), index);
    return index;
}

} // namespace

TEST_F(EffectDialogTest, ListShowsTheTwelveNamesSortedWithNothingSelected) {
    const std::vector<std::string> sorted = {"ENDAPP",  "LOGIN",    "MENTAL", "NETGET",
                                             "PROBLEM", "PSERVICE", "QMARK",  "ROOM",
                                             "TIP",     "TRAVEL",   "WARN",   "WIZARD"};
    CAdvancedDlg dlg;
    // The callback is queued before DoModal because it runs inside that call, while the list is
    // open. A failed ASSERT in it leaves only the lambda, and the checks after DoModal still run.
    host.QueueModal([&](CDialog& d) {
        ASSERT_EQ(d.GetCount(CAdvancedDlg::IDC_EFFECT_LIST), int(sorted.size()));
        for (int i = 0; i < int(sorted.size()); ++i)
            EXPECT_EQ(d.GetListText(CAdvancedDlg::IDC_EFFECT_LIST, i), sorted[std::size_t(i)]);
        EXPECT_EQ(d.GetCurSel(CAdvancedDlg::IDC_EFFECT_LIST), -1);
        EXPECT_EQ(d.GetWindowText(), "Dialog Effects");
    });
    dlg.DoModal();
    ASSERT_EQ(host.modalRuns.size(), 1u);
    EXPECT_EQ(host.modalRuns[0].templateId, 129u);
}

TEST_F(EffectDialogTest, EditAndDoubleClickOpenTheEditorOfTheNamedRow) {
    struct Case {
        std::string name;
        bool doubleClick;
        // The row of the effect table, not the position in the sorted list: ENDAPP is list item 0
        // but row 6, ROOM is item 7 but row 0.
        int index;
    };
    const std::vector<Case> cases = {
        {"ENDAPP", false, 6}, {"WIZARD", true, 10}, {"TRAVEL", false, 11}, {"ROOM", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host serves all four cases, so the runs of the case before must go or the count of 2
        // below would fail.
        host.modalRuns.clear();
        // Stays -1, which matches no row, if the editor never opens.
        int opened = -1;
        CAdvancedDlg dlg;
        host.QueueModal([&](CDialog& d) {
            const int item = SelectByClick(d, c.name);
            ASSERT_GE(item, 0);
            if (c.doubleClick)
                testsupport::DoubleClickListItem(d.GetDlgItem(CAdvancedDlg::IDC_EFFECT_LIST), item);
            else
                testsupport::Click(d.GetDlgItem(CAdvancedDlg::IDC_EDIT_EFFECT));
            EXPECT_TRUE(d.IsOpen()) << "the list stays open under the editor";
        });
        // Second in the queue, so the editor that opens during the first callback takes it. The
        // cast relies on that order.
        host.QueueModal([&](CDialog& d) { opened = static_cast<CEffectDlg&>(d).m_nEffect; });
        dlg.DoModal();
        EXPECT_EQ(opened, c.index);
        ASSERT_EQ(host.modalRuns.size(), 2u);
        // The nested editor ends before the list under it and so comes first in the record.
        EXPECT_EQ(host.modalRuns[0].templateId, 130u);
        EXPECT_EQ(host.modalRuns[0].caption, c.name);
        EXPECT_EQ(host.modalRuns[1].templateId, 129u);
        // The callback never presses "Close", so the name has to be stored by opening the editor.
        EXPECT_EQ(dlg.m_strSelection, c.name);
    }
}

TEST_F(EffectDialogTest, EditWithNoSelectionDoesNothing) {
    CAdvancedDlg dlg;
    host.QueueModal([&](CDialog& d) {
        testsupport::Click(d.GetDlgItem(CAdvancedDlg::IDC_EDIT_EFFECT));
        // With no item to double-click, the notification is sent straight to the dialog.
        d.SendCommand(CAdvancedDlg::IDC_EFFECT_LIST, LBN_DBLCLK);
        EXPECT_TRUE(d.IsOpen());
    });
    // Queued for an editor that must not open: the list's run would take it
    // as its own if it were still queued, so the count below tells.
    host.QueueModal([](CDialog&) {});
    dlg.DoModal();
    ASSERT_EQ(host.modalRuns.size(), 1u);
    EXPECT_EQ(host.modalRuns[0].templateId, 129u);
    EXPECT_EQ(dlg.m_strSelection, "");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(EffectDialogTest, CloseAndEnterEndTheListWithOkEscapeWithCancel) {
    struct Case {
        const char* how;
        int result;
    };
    const std::vector<Case> cases = {{"Close", IDOK}, {"Enter", IDOK}, {"Escape", IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CAdvancedDlg dlg;
        host.QueueModal([&](CDialog& d) {
            // The index is not needed here, as ItemOf itself reports a missing item.
            SelectByClick(d, "LOGIN");
            const HWND list = d.GetDlgItem(CAdvancedDlg::IDC_EFFECT_LIST);
            if (std::string(c.how) == "Close")
                testsupport::Click(d.GetDlgItem(IDOK));
            else
                testsupport::PressKey(list, std::string(c.how) == "Enter" ? "Return" : "Escape");
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        // LOGIN is selected in all three cases, but after Escape the member must still be empty.
        EXPECT_EQ(dlg.m_strSelection, c.result == IDOK ? "LOGIN" : "");
    }
}

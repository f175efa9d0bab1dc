// The effect list: its sorted names, the editor that a name opens (by
// "Edit..." or a double-click) and nothing for no selection.
#include "EffectDialogsFixture.h"
#include "platform/ui/QtBackEnd.h"

#include <vector>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;

namespace {

QListWidget* List(CDialog& d) {
    return qobject_cast<QListWidget*>(
        platform::ToWidget(d.GetDlgItem(CAdvancedDlg::IDC_EFFECT_LIST)));
}

// Selects list item `text` with a click; returns its rectangle in the list's
// viewport.
QRect SelectByClick(CDialog& d, const std::string& text) {
    QListWidget* list = List(d);
    const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text;
    if (found.size() != 1)
        return {};
    const QRect r = list->visualItemRect(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    return r;
}

} // namespace

TEST_F(EffectDialogTest, ListShowsTheTwelveNamesSortedWithNothingSelected) {
    const std::vector<std::string> sorted = {"ENDAPP",  "LOGIN",    "MENTAL", "NETGET",
                                             "PROBLEM", "PSERVICE", "QMARK",  "ROOM",
                                             "TIP",     "TRAVEL",   "WARN",   "WIZARD"};
    CAdvancedDlg dlg;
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
        int index;
    };
    const std::vector<Case> cases = {
        {"ENDAPP", false, 6}, {"WIZARD", true, 10}, {"TRAVEL", false, 11}, {"ROOM", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.modalRuns.clear();
        int opened = -1;
        CAdvancedDlg dlg;
        host.QueueModal([&](CDialog& d) {
            const QRect r = SelectByClick(d, c.name);
            if (c.doubleClick)
                QTest::mouseDClick(List(d)->viewport(), Qt::LeftButton, {}, r.center());
            else
                QTest::mouseClick(platform::ToWidget(d.GetDlgItem(CAdvancedDlg::IDC_EDIT_EFFECT)),
                                  Qt::LeftButton);
            EXPECT_TRUE(d.IsOpen()) << "the list stays open under the editor";
        });
        host.QueueModal([&](CDialog& d) { opened = static_cast<CEffectDlg&>(d).m_nEffect; });
        dlg.DoModal();
        EXPECT_EQ(opened, c.index);
        ASSERT_EQ(host.modalRuns.size(), 2u);
        EXPECT_EQ(host.modalRuns[0].templateId, 130u);
        EXPECT_EQ(host.modalRuns[0].caption, c.name);
        EXPECT_EQ(host.modalRuns[1].templateId, 129u);
        EXPECT_EQ(dlg.m_strSelection, c.name);
    }
}

TEST_F(EffectDialogTest, EditWithNoSelectionDoesNothing) {
    CAdvancedDlg dlg;
    host.QueueModal([&](CDialog& d) {
        QTest::mouseClick(platform::ToWidget(d.GetDlgItem(CAdvancedDlg::IDC_EDIT_EFFECT)),
                          Qt::LeftButton);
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
            SelectByClick(d, "LOGIN");
            QWidget* list = platform::ToWidget(d.GetDlgItem(CAdvancedDlg::IDC_EFFECT_LIST));
            if (std::string(c.how) == "Close")
                QTest::mouseClick(platform::ToWidget(d.GetDlgItem(IDOK)), Qt::LeftButton);
            else
                QTest::keyClick(list,
                                std::string(c.how) == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_strSelection, c.result == IDOK ? "LOGIN" : "");
    }
}

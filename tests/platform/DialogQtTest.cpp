// What the dialog base makes of the Qt toolkit: base units measured from
// the dialog's QFont, labels with their buddies, the file dialogs' name
// filters.
#include "FileFilter.h"
#include "QtUiHost.h"
#include "UiFixture.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtBackEnd.h"

#include <QFontMetrics>
#include <QLabel>

using namespace platform;
using uitest::MakeTemplate;
using uitest::TestDialog;
using uitest::UiTest;

TEST_F(UiTest, BaseUnitsComeFromTheDialogFont) {
    const std::string controls =
        "BUTTON 1, \"OK\", 10, 90, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n";
    TestDialog dlg(MakeTemplate(controls));
    host.QueueModal([](CDialog& d) {
        // Base units measured here from the window's font, independently.
        const QFontMetrics fm(platform::ToWidget(d.Window())->font());
        // The string holds 52 letters. Dividing its width by 26 gives twice the average, and
        // adding 1 before halving rounds to the nearest pixel. A width of 338 gives 13, then 14 /
        // 2 = 7, where plain division by 52 would give 6.
        const int avg = fm.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        EXPECT_EQ(d.BaseUnits().x, ((avg / 26) + 1) / 2);
        EXPECT_EQ(d.BaseUnits().y, fm.height());
        EXPECT_EQ(platform::ToWidget(d.Window())->font().pointSize(), 8);
    });
    dlg.DoModal();
    // The expectations above live in the queued action, so this makes sure that the run really
    // took place.
    ASSERT_EQ(host.modalRuns.size(), 1u);
}

namespace {
const char* kEdit = "EDIT 100, \"\", 57, 14, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | "
                    "WS_CHILD | WS_VISIBLE\n";
} // namespace

TEST_F(UiTest, LabelsShowMnemonicsUnlessNoPrefix) {
    TestDialog dlg(MakeTemplate(
        std::string("STATIC 60, \"&Name:\", 5, 5, 40, 8, SS_LEFT | WS_CHILD | WS_VISIBLE\n") +
        "STATIC 61, \"A & B\", 5, 20, 40, 8, SS_LEFT | SS_NOPREFIX | WS_CHILD | WS_VISIBLE\n" +
        kEdit));
    host.QueueModal([](CDialog& d) {
        auto* prefixed = qobject_cast<QLabel*>(platform::ToWidget(d.GetDlgItem(60)));
        auto* plain = qobject_cast<QLabel*>(platform::ToWidget(d.GetDlgItem(61)));
        ASSERT_TRUE(prefixed && plain);
        // Label 61 stands between label 60 and the edit in the template, so the buddy is not
        // simply the next control: the search passes over the other label.
        EXPECT_EQ(prefixed->buddy(), platform::ToWidget(d.GetDlgItem(100)));
        EXPECT_EQ(plain->buddy(), nullptr);
        // Plain text keeps Qt from reading markup into a label, and with no buddy the ampersand of
        // "A & B" is shown as it is.
        EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    });
    dlg.DoModal();
}

TEST(FileFilter, BecomesNameFiltersThatKeepTheirDescriptions) {
    struct Case {
        std::string filter;
        std::vector<std::string> descriptions;
        QStringList nameFilters;
    };
    // Each description is kept to the last blank, and the patterns follow in parentheses of their
    // own, separated by blanks instead of semicolons. "*.*" turns into "*", since in Qt's matching
    // the dot would demand a dot in the name. An entry without a pattern yields nothing, and
    // neither does an empty filter.
    const std::vector<Case> cases = {
        {"Style files (*.style) |*.style| All Files (*.*) |*.*||",
         {"Style files (*.style) ", " All Files (*.*) "},
         {"Style files (*.style) (*.style)", " All Files (*.*) (*)"}},
        {"BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||",
         {"BMP files (*.bmp)", "All Files (*.*)"},
         {"BMP files (*.bmp)(*.bmp)", "All Files (*.*)(*)"}},
        {"Pictures|*.bmp;*.dib||", {"Pictures"}, {"Pictures(*.bmp *.dib)"}},
        {"", {}, {}},
        {"No pattern|||", {}, {}},
    };
    for (const Case& c : cases) {
        const auto entries = ParseFileFilter(c.filter);
        std::vector<std::string> descriptions;
        for (const auto& e : entries)
            descriptions.push_back(e.description);
        EXPECT_EQ(descriptions, c.descriptions) << c.filter;
        EXPECT_EQ(ToNameFilters(entries), c.nameFilters) << c.filter;
    }
}

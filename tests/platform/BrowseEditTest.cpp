// The browse edit: its button's place, id and tab order, and what the file
// dialog is asked and gives back.
#include "platform/ui/BrowseEdit.h"

#include "UiFixture.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/WindowDefs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using uitest::MakeTemplate;
using uitest::TestDialog;
using uitest::UiTest;

namespace {

const std::string kControls =
    "EDIT 100, \"\", 10, 10, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | "
    "WS_VISIBLE\n"
    "BUTTON 101, \"Next\", 140, 10, 40, 12, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n";

} // namespace

TEST_F(UiTest, BrowseButtonTakesTheEndOfTheEditAndFollowsIt) {
    struct Case {
        std::string extra;
        int buttonId;
    };
    const std::vector<Case> cases = {
        {"", 32767},
        {"BUTTON 32767, \"x\", 0, 0, 5, 5, BS_PUSHBUTTON | WS_CHILD\n"
         "BUTTON 32766, \"y\", 0, 0, 5, 5, BS_PUSHBUTTON | WS_CHILD\n",
         32765},
    };
    for (const Case& c : cases) {
        TestDialog dlg(MakeTemplate(kControls + c.extra));
        host.QueueModal([&c](CDialog& d) {
            QWidget* edit = platform::ToWidget(d.GetDlgItem(100));
            const QRect before = edit->geometry();
            BrowseEdit browse;
            ASSERT_TRUE(browse.Attach(100, d));
            auto* button = qobject_cast<QPushButton*>(platform::ToWidget(browse.Button()));
            EXPECT_EQ(browse.ButtonId(), c.buttonId);
            EXPECT_EQ(platform::ToWidget(d.GetDlgItem(c.buttonId)), button);
            EXPECT_EQ(button->text(), QStringLiteral("..."));
            EXPECT_EQ(edit->geometry(),
                      QRect(before.topLeft(), QSize(before.width() - 26, before.height())));
            EXPECT_EQ(button->geometry(),
                      QRect(before.right() - 24, before.top(), 25, before.height()));
            EXPECT_EQ(edit->nextInFocusChain(), button);
            EXPECT_EQ(button->nextInFocusChain(), platform::ToWidget(d.GetDlgItem(101)));
            edit->setEnabled(false);
            EXPECT_FALSE(button->isEnabled());
            edit->setEnabled(true);
            EXPECT_TRUE(button->isEnabled());
            edit->hide();
            EXPECT_TRUE(button->isHidden());
            edit->show();
            EXPECT_FALSE(button->isHidden());
            delete edit;
            EXPECT_EQ(platform::ToWidget(browse.Button()), nullptr);
        });
        dlg.DoModal();
    }
}

TEST_F(UiTest, BrowseAsksFromTheEditsTextAndTakesTheChosenPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("pic.bmp");
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        QString text;
        std::optional<std::string> answer;
        std::string initialDir, initialFile;
        QString after;
    };
    const std::string d = dir.path().toStdString();
    const std::vector<Case> cases = {
        {dir.path(), "/x/chosen.bmp", d, "", "/x/chosen.bmp"},
        {file, std::nullopt, d, file.toStdString(), file},
        {"no/such/file.bmp", std::nullopt, "", "", "no/such/file.bmp"},
        {"", "/y/z.bmp", "", "", "/y/z.bmp"},
    };
    for (const Case& c : cases) {
        TestDialog dlg(MakeTemplate(kControls));
        host.fileRequests.clear();
        host.QueueFileAnswer(c.answer);
        const QString cwd = QDir::currentPath();
        host.QueueModal([&c](CDialog& dlgRef) {
            BrowseEdit browse;
            browse.Filter = "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
            ASSERT_TRUE(browse.Attach(100, dlgRef));
            dlgRef.SetDlgItemText(100, c.text.toStdString());
            QTest::mouseClick(platform::ToWidget(browse.Button()), Qt::LeftButton);
            EXPECT_EQ(QString::fromStdString(dlgRef.GetDlgItemText(100)), c.after);
        });
        dlg.DoModal();
        ASSERT_EQ(host.fileRequests.size(), 1u) << c.text.toStdString();
        const auto& r = host.fileRequests[0];
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.request.title, "Select File");
        EXPECT_EQ(r.request.filter, "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
        EXPECT_EQ(r.request.initialDir, c.initialDir) << c.text.toStdString();
        EXPECT_EQ(r.request.initialFile, c.initialFile) << c.text.toStdString();
        EXPECT_NE(r.request.owner, nullptr);
        EXPECT_EQ(QDir::currentPath(), cwd);
    }
}

TEST_F(UiTest, AttachFailsWithoutAnEdit) {
    TestDialog dlg(MakeTemplate(kControls));
    BrowseEdit outside;
    EXPECT_FALSE(outside.Attach(100, dlg)); // no window
    host.QueueModal([](CDialog& d) {
        BrowseEdit browse;
        EXPECT_FALSE(browse.Attach(101, d)); // a button, not an edit
        EXPECT_FALSE(browse.Attach(555, d));
        EXPECT_EQ(platform::ToWidget(d.Window())->findChildren<QPushButton*>().size(), 1)
            << "no button added";
    });
    dlg.DoModal();
}

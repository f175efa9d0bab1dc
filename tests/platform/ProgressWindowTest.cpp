// The real progress window: while it runs the program's other windows take
// no key and no close (what is typed is dropped, not delivered later); it
// appears only after its delay, centred over its owner; Cancel in it,
// Escape and its close request, also sent to its QWindow as the window
// system sends them, make Update return false.
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/UiHost.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QProgressDialog* shownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible())
            return p;
    return nullptr;
}

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureApp();
        m_previous = SetHost(nullptr); // the real host
        m_window = std::make_unique<QLineEdit>();
        m_window->show();
    }
    void TearDown() override {
        m_window.reset();
        SetHost(m_previous);
    }

    std::unique_ptr<QLineEdit> m_window;

private:
    UiHost* m_previous = nullptr;
};

TEST_F(ProgressWindowTest, OtherWindowsTakeNoInputWhileItRuns) {
    {
        const std::unique_ptr<ProgressWindow> progress =
            Host().BeginProgress(ToHwnd(m_window.get()), "Working", 60000);
        QTest::keyClicks(m_window.get(), "typed");
        EXPECT_TRUE(progress->Update("Writing Colors", 10, 100));
        // Long before its delay: nothing shown yet, and the typing dropped.
        EXPECT_EQ(shownProgress(), nullptr);
        EXPECT_EQ(m_window->text(), QString());
        EXPECT_FALSE(m_window->close());
        EXPECT_TRUE(m_window->isVisible());
    }
    QTest::keyClicks(m_window.get(), "after");
    EXPECT_EQ(m_window->text(), QStringLiteral("after"));
}

TEST_F(ProgressWindowTest, AppearsAfterItsDelayAndCancels) {
    const std::unique_ptr<ProgressWindow> progress =
        Host().BeginProgress(ToHwnd(m_window.get()), "Working", 0);
    EXPECT_TRUE(progress->Update("Writing TIP/Bitmap", 1500, 3000));
    QProgressDialog* shown = shownProgress();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Working"));
    EXPECT_EQ(shown->labelText(), QStringLiteral("Writing TIP/Bitmap\n1,500 of 3,000 bytes"));
    EXPECT_EQ(shown->value(), 500);
    QPushButton* cancel = shown->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(progress->Update("Compressing", 10, 20));
}

// Real input reaches a top-level window's QWindow first, not a widget in
// it: a click on Cancel, Escape and the close request, each sent so, stop
// the work; a key sent so to another window is dropped. The window stands
// centred over its owner.
TEST_F(ProgressWindowTest, InputThroughItsWindowCancelsAndItIsCentredOverItsOwner) {
    m_window->setGeometry(200, 150, 400, 300);
    for (const char* how : {"click", "Escape", "close"}) {
        SCOPED_TRACE(how);
        const std::unique_ptr<ProgressWindow> progress =
            Host().BeginProgress(ToHwnd(m_window.get()), "Working", 0);
        EXPECT_TRUE(progress->Update("Writing Bitmap", 1, 3));
        QProgressDialog* shown = shownProgress();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->parentWidget(), m_window.get());
        EXPECT_EQ(shown->geometry().center(), m_window->geometry().center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        QWindow* window = shown->windowHandle();
        ASSERT_NE(window, nullptr);

        QTest::keyClick(m_window->windowHandle(), Qt::Key_X);
        EXPECT_EQ(m_window->text(), QString()) << "the owner takes no key";
        EXPECT_TRUE(progress->Update("Writing Bitmap", 2, 3));

        const std::string kind = how;
        if (kind == "click") {
            QPushButton* cancel = shown->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              cancel->mapTo(shown, cancel->rect().center()));
        } else if (kind == "Escape") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            window->close();
        }
        EXPECT_FALSE(progress->Update("Writing Bitmap", 3, 3));
    }
}

} // namespace

// The real progress window: while it runs the program's other windows take
// no key and no close (what is typed is dropped, not delivered later); it
// appears only after its delay; Cancel in it makes Update return false.
#include "platform/ui/UiHost.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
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
            Host().BeginProgress(m_window.get(), "Working", 60000);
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
        Host().BeginProgress(m_window.get(), "Working", 0);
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

} // namespace

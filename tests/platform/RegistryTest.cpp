// The remembered-setting wrapper: keys map onto the user's settings file.
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr const char* kKey = "Software\\Corvane\\Tessaly\\1.0\\Settings";

// Each test keeps its settings in a folder of its own, so that tests running
// side by side never share a file.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    }

    QString settingsFile() const {
        return m_config.path() + QStringLiteral("/Corvane/Tessaly.conf");
    }

private:
    QTemporaryDir m_config;
};

TEST_F(RegistryTest, CreateKeyMakesTheSettingsFileAndStoresNothing) {
    platform::Registry registry;
    ASSERT_TRUE(registry.CreateKey(kKey));
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
    EXPECT_EQ(registry.QueryValue("StyleDir"), "");
}

TEST_F(RegistryTest, ValueSurvivesAcrossInstancesAndKeepsItsText) {
    const std::string folder = "/home/user/Styles/blå/";
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.CreateKey(kKey));
        ASSERT_TRUE(registry.OpenKey(kKey));
        EXPECT_TRUE(registry.SetValue("StyleDir", folder));
    }
    platform::Registry again;
    ASSERT_TRUE(again.OpenKey(kKey));
    EXPECT_EQ(again.QueryValue("StyleDir"), folder);
    EXPECT_EQ(again.QueryValue("Missing"), "");

    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[1.0]")) << text.constData();
    EXPECT_TRUE(text.contains("StyleDir")) << text.constData();
}

TEST_F(RegistryTest, RefusesPathsOutsideTheSoftwareTree) {
    platform::Registry registry;
    for (const char* path : {"", "Software", "Software\\Corvane", "System\\Corvane\\Tessaly"}) {
        EXPECT_FALSE(registry.OpenKey(path)) << path;
        EXPECT_FALSE(registry.SetValue("StyleDir", "x")) << path;
        EXPECT_EQ(registry.QueryValue("StyleDir"), "") << path;
    }
}

} // namespace

// The remembered-setting wrapper: keys map onto the user's settings file.
#include "platform/ui/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

// The second and third parts of the path give the folder and the .conf file that settingsFile()
// names; the version part shows up as a group inside that file.
constexpr const char* kKey = "Software\\Corvane\\Tessaly\\1.0\\Settings";

// Each test keeps its settings in a folder of its own, so that tests running
// side by side never share a file.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The old value is copied, because the setenv below may invalidate the text getenv points
        // to. An empty optional means the variable was not set at all, which TearDown must tell
        // apart from set but empty.
        m_saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        if (m_saved)
            setenv("XDG_CONFIG_HOME", m_saved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    QString settingsFile() const {
        return m_config.path() + QStringLiteral("/Corvane/Tessaly.conf");
    }

    QString configDir() const { return m_config.path(); }

private:
    QTemporaryDir m_config;
    std::optional<std::string> m_saved;
};

TEST_F(RegistryTest, CreateKeyMakesTheSettingsFileAndStoresNothing) {
    platform::Registry registry;
    ASSERT_TRUE(registry.CreateKey(kKey));
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
    // A value that is not stored reads as empty text, so a caller cannot tell it from a stored
    // empty one by this result.
    EXPECT_EQ(registry.QueryValue("StyleDir"), "");
}

TEST_F(RegistryTest, ValueSurvivesAcrossInstancesAndKeepsItsText) {
    // The letter outside ASCII shows that the text keeps its encoding on the way to the file and
    // back.
    const std::string folder = "/home/user/Styles/blå/";
    {
        // This scope ends the writing instance before the next one opens the key, so the value has
        // to outlive the object that stored it.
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
    // The first three paths have too few parts to name a settings file, and the last has enough
    // but starts at another root. After a refused open, writing fails and reading gives empty
    // text.
    for (const char* path : {"", "Software", "Software\\Corvane", "System\\Corvane\\Tessaly"}) {
        EXPECT_FALSE(registry.OpenKey(path)) << path;
        EXPECT_FALSE(registry.SetValue("StyleDir", "x")) << path;
        EXPECT_EQ(registry.QueryValue("StyleDir"), "") << path;
    }
}

// A settings file that is no regular file is neither read (a FIFO would
// block for ever) nor saved over (a device would be replaced).
TEST_F(RegistryTest, ASettingsFileThatIsNoRegularFileIsLeftAlone) {
    // The folder has to exist first, since neither mkfifo nor create_symlink makes missing
    // parents.
    const QString folder = configDir() + QStringLiteral("/Corvane");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string file = settingsFile().toStdString();
    const struct {
        const char* label;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", file); }},
        {"a link to a FIFO",
         [&] {
             const std::string fifo = configDir().toStdString() + "/fifo";
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             std::filesystem::create_symlink(fifo, file);
         }},
        {"a folder", [&] { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        // Removing a link leaves its target, so the FIFO behind the third case is removed by its
        // own path. On the first pass neither exists, which remove_all accepts.
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(configDir().toStdString() + "/fifo");
        c.make();
        struct stat before {};
        // An ASSERT that fails inside make() leaves only the lambda, so this check is what ends
        // the test when nothing was made. lstat looks at the link itself and not at its target.
        ASSERT_EQ(::lstat(file.c_str(), &before), 0) << c.label;
        platform::Registry registry;
        EXPECT_FALSE(registry.CreateKey(kKey)) << c.label;
        EXPECT_FALSE(registry.OpenKey(kKey)) << c.label;
        EXPECT_EQ(registry.QueryValue("StyleDir"), "") << c.label;
        EXPECT_FALSE(registry.SetValue("StyleDir", "/styles/")) << c.label;
        // Closed before the second look, so that a write put off until then would show as well.
        registry.Close();
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0) << c.label;
        // Saving by renaming a new file over the old one would give the path another inode, even
        // if the call had reported failure.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.label << " was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.label;
    }
    // The link case points at the real device, so this makes sure it is still a character device
    // after the loop.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// A link to a regular settings file is used like the file.
TEST_F(RegistryTest, ALinkToARegularSettingsFileIsUsed) {
    ASSERT_TRUE(QDir().mkpath(configDir() + QStringLiteral("/Corvane")));
    const std::string real = configDir().toStdString() + "/real.conf";
    { QFile(QString::fromStdString(real)).open(QIODevice::WriteOnly); }
    std::filesystem::create_symlink(real, settingsFile().toStdString());
    platform::Registry registry;
    ASSERT_TRUE(registry.CreateKey(kKey));
    EXPECT_TRUE(registry.SetValue("StyleDir", "/styles/"));
    registry.Close();
    // Read by its real path, not through the link: a save that put a new file in the link's place
    // would leave this one empty.
    QFile file(QString::fromStdString(real));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("StyleDir"));
}

} // namespace

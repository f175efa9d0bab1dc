#pragma once
// "Write Style File" driven through the main dialog: each test gets a folder
// of its own with a temporary folder (TMPDIR), a settings folder
// (XDG_CONFIG_HOME, and QSettings pointed there), an output folder and small
// component files made on demand.

#include "AppFixture.h"
#include "StyleReadback.h"
#include "cfb/Storage.h"
#include "support/UiDriver.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

class CompileTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        for (const std::string& folder : {tempDir(), configDir(), outDir()})
            std::filesystem::create_directory(folder);
        saveVariable("TMPDIR", tempDir());
        saveVariable("XDG_CONFIG_HOME", configDir());
        // QSettings takes the user folder once per process; tell it anew.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(configDir()));
    }

    void TearDown() override {
        cfb::SetStorageFaultHook({});
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        AppTest::TearDown();
    }

    std::string root() const { return m_dir.path().toStdString(); }
    std::string tempDir() const { return root() + "/tmp"; }
    std::string configDir() const { return root() + "/config"; }
    std::string outDir() const { return root() + "/out"; }
    std::string output() const { return outDir() + "/blue.style"; }
    std::string settingsFile() const { return configDir() + "/Corvane/Tessaly.conf"; }

    // A component file `name` holding `bytes`; returns its path.
    std::string component(const std::string& name, const std::string& bytes) const {
        const std::string path = root() + "/" + name;
        EXPECT_TRUE(testing_cfb::WriteWholeFile(path, bytes));
        return path;
    }

    // "StyleDir" as Qt's own reader finds it in the settings file; nullopt
    // when the value is not there.
    std::optional<std::string> storedStyleDir() const {
        QSettings file(QString::fromStdString(settingsFile()), QSettings::IniFormat);
        const QVariant value = file.value(QStringLiteral("1.0/Settings/StyleDir"));
        if (!value.isValid())
            return std::nullopt;
        return value.toString().toStdString();
    }

    // Presses Enter in the Description field, as a user finishing a field
    // would; the default button's command runs "Write Style File".
    static void pressEnter(CTessalyDlg& d) {
        d.GotoDlgCtrl(CTessalyDlg::IDC_DESCRIPTION);
        testsupport::PressKey(d.GetDlgItem(CTessalyDlg::IDC_DESCRIPTION), "Return");
    }

    // Names of what the folder holds.
    static std::vector<std::string> listing(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    void saveVariable(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace apptest

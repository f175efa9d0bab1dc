#pragma once
// "Write Style File" driven through the main dialog: each test gets a folder
// of its own with a temporary folder (TMPDIR), a settings folder
// (testsupport::UseSettingsFolder), an output folder and small component
// files made on demand.

#include "AppFixture.h"
#include "CfbReader.h"
#include "cfb/Storage.h"
#include "platform/TempFile.h"
#include "support/TestApp.h"
#include "support/UiDriver.h"

#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

class CompileTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_FALSE(m_dir.Path().empty());
        for (const std::string& folder : {tempDir(), configDir(), outDir()})
            std::filesystem::create_directory(folder);
        saveVariable("TMPDIR", tempDir());
        saveVariable("XDG_CONFIG_HOME", configDir());
        testsupport::UseSettingsFolder(configDir());
    }

    void TearDown() override {
        cfb::SetStorageFaultHook({});
        for (const auto& [name, value] : m_saved)
            testsupport::SetVariable(name, value);
        AppTest::TearDown();
    }

    std::string root() const { return m_dir.Path(); }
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
        testsupport::SetVariable(name, value);
    }

    platform::TempFolder m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace apptest

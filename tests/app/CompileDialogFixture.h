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

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

// `path` ("/out/blue.style") with the system's separator, as the program
// writes the paths it stores and shows: a folder of the test plus this is
// what the program shows for the file there.
inline std::string Sep(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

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
    std::string tempDir() const { return root() + Sep("/tmp"); }
    std::string configDir() const { return root() + Sep("/config"); }
    std::string outDir() const { return root() + Sep("/out"); }
    std::string output() const { return outDir() + Sep("/blue.style"); }
    std::string settingsFile() const { return configDir() + "/Corvane/Tessaly.conf"; }

    // A component file `name` holding `bytes`; returns its path, written
    // with the system's separator as the program shows it.
    std::string component(const std::string& name, const std::string& bytes) const {
        const std::string path = root() + Sep("/" + name);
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

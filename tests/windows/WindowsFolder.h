#pragma once
// A fresh folder for one test, under the temporary folder, with a name that
// is not ASCII ("Café 東京 ..."), removed with all it holds afterwards.

#include "platform/FilePath.h"
#include "platform/TempFile.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace wintest {

class WindowsFolder {
public:
    WindowsFolder() {
        static int count = 0;
        m_path = platform::TempPath() + "\\Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC " +
                 std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count);
        std::filesystem::create_directories(platform::NativePath(m_path));
    }
    ~WindowsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(platform::NativePath(m_path), ignored);
    }
    WindowsFolder(const WindowsFolder&) = delete;
    WindowsFolder& operator=(const WindowsFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string At(const std::string& name) const { return m_path + "\\" + name; }

    // The names in the folder.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(platform::NativePath(m_path)))
            names.insert(platform::Utf8Path(entry.path().filename()));
        return names;
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(platform::NativePath(At(name)), std::ios::binary) << bytes;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(platform::NativePath(At(name)), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string m_path;
};

} // namespace wintest

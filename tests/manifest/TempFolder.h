/*
 * Gives a test a fresh folder for as long as a TempFolder lives, and reads and writes whole files
 * in it. File() builds the paths that WriteText and ReadText take; both work in binary mode, so
 * CRLF line ends come back unchanged.
 */
#pragma once
// A folder of its own under the system's temporary folder, removed with
// everything in it when the test is done.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace manifest {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X in place, so the pattern has to be a string of its own that
        // can be written to.
        std::string pattern = (std::filesystem::temp_directory_path() / "manifest-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder() {
        // With an error code remove_all does not throw for file system errors, which a destructor
        // must not let out.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, and too early for the other object.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace manifest

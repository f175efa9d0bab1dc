#include "app/StyleUnpack.h"

#include "tools/ReadCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace app {

namespace {

bool isFree(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return true;
    return std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error);
}

// The last line of `text` without its line feed.
std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

} // namespace

bool IsStyleFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".style";
}

std::string UnpackFolderFor(const std::string& path) {
    const std::filesystem::path style(path);
    const std::filesystem::path base = style.parent_path() / style.stem();
    std::filesystem::path folder = base;
    for (int n = 2; !isFree(folder); ++n)
        folder = base.string() + "-" + std::to_string(n);
    return folder.string();
}

bool UnpackStyleFile(const std::string& path, const std::string& folder, std::string& manifest,
                     std::string& error) {
    std::ostringstream out;
    std::ostringstream err;
    if (tools::UnpackStyle(path, folder, false, out, err) != 0) {
        // The tool's messages start with its name; the dialog names itself.
        std::string text = err.str();
        const std::string prefix = "tessaly-style: ";
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix))
            text.erase(at, prefix.size());
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        error = text.empty() ? path + ": cannot be unpacked" : text;
        return false;
    }
    manifest = lastLine(out.str());
    return true;
}

} // namespace app

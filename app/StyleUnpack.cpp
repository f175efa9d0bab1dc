/*
 * Picks a folder for a style file's parts, words the question about it and does the unpacking.
 * UnpackFolderFor comes first; its result feeds OpenStyleQuestion, and its folder is where
 * UnpackStyleFile then writes. To recognise an earlier unpack, the search itself calls
 * UnpackStyleFile on a temporary folder and compares the two trees byte by byte, so both sides
 * carry the same manifest name.
 */
#include "app/StyleUnpack.h"

#include "platform/FilePath.h"
#include "platform/TempFile.h"
#include "reading/MessageText.h"
#include "reading/StyleReading.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace app {

namespace {

// A missing path or an empty folder is free. The directory test must come first, because is_empty
// is also true for a file of zero bytes, and a file means the name is taken.
bool isFree(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return true;
    return std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error);
}

// The regular files under `folder`, by their path relative to it.
std::map<std::string, std::filesystem::path> filesUnder(const std::filesystem::path& folder) {
    // Relative names as keys let two trees in different places be compared. Subfolders get no
    // entry of their own, so an extra empty one makes no difference.
    std::map<std::string, std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            files[platform::Utf8GenericPath(it->path().lexically_relative(folder))] = it->path();
    }
    return files;
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // Comparing the sizes first spares reading files that cannot be equal.
    if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error)
        return false;
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    std::vector<char> x(1 << 16);
    std::vector<char> y(1 << 16);
    while (left && right) {
        left.read(x.data(), std::streamsize(x.size()));
        right.read(y.data(), std::streamsize(y.size()));
        // The last read usually comes up short and sets eof, yet its bytes still have to be
        // compared. For two files of 100000 bytes the first round compares 65536 and the second
        // the remaining 34464, after which the loop ends.
        if (left.gcount() != right.gcount() ||
            !std::equal(x.begin(), x.begin() + left.gcount(), y.begin()))
            return false;
    }
    // Both streams must have reached their end. A file that could not be opened fails without eof,
    // so it counts as different, while two empty files count as equal.
    return left.eof() && right.eof();
}

// Whether `folder` holds the same files with the same bytes as `fresh`.
bool sameContent(const std::filesystem::path& folder, const std::filesystem::path& fresh) {
    const auto have = filesUnder(folder);
    const auto want = filesUnder(fresh);
    // With equal counts, finding each wanted name below proves that `folder` has no extra files
    // either.
    if (have.size() != want.size())
        return false;
    for (const auto& [name, path] : want) {
        const auto it = have.find(name);
        if (it == have.end() || !sameBytes(it->second, path))
            return false;
    }
    return true;
}

// A fresh unpack of `path` in a temporary folder, removed with the object.
class FreshUnpack {
public:
    // A failure is not reported from here: the problem text is dropped and Folder() stays empty,
    // which the search takes as nothing to compare with.
    explicit FreshUnpack(const std::string& path) {
        std::string manifest;
        std::string problem;
        m_done =
            !m_folder.Path().empty() && UnpackStyleFile(path, m_folder.Path(), manifest, problem);
    }
    // The folder, or empty when the unpack failed.
    std::filesystem::path Folder() const {
        return m_done ? platform::NativePath(m_folder.Path()) : std::filesystem::path();
    }

private:
    platform::TempFolder m_folder;
    bool m_done = false;
};

} // namespace

// The extension is what std::filesystem calls one, so a file named just .style has none and is not
// a style file.
bool IsStyleFile(const std::string& path) {
    std::string extension = platform::Utf8Path(platform::NativePath(path).extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".style";
}

UnpackFolder UnpackFolderFor(const std::string& path) {
    const std::filesystem::path style = platform::NativePath(path);
    const std::filesystem::path base = style.parent_path() / style.stem();
    std::optional<FreshUnpack> fresh; // made once a taken folder needs comparing
    std::filesystem::path folder = base;
    // Ends at the first free name or the first folder with matching content. If blue is a file and
    // blue-2 holds other things, blue-3 is looked at next.
    for (int n = 2; !isFree(folder); ++n) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) {
            // Unpacking is costly, so it is done at most once per search and not at all when the
            // first name is free or only files are in the way.
            if (!fresh)
                fresh.emplace(path);
            if (!fresh->Folder().empty() && sameContent(folder, fresh->Folder()))
                return {platform::Utf8Path(folder), true};
        }
        // Built from `base` and not from `folder`, or the numbers would pile up as in blue-2-3.
        folder = platform::NativePath(platform::Utf8Path(base) + "-" + std::to_string(n));
    }
    return {platform::Utf8Path(folder), false};
}

std::string OpenStyleQuestion(const std::string& path, const UnpackFolder& target) {
    return "Open " + platform::Utf8Path(platform::NativePath(path).filename()) +
           " as a project?\n\n" +
           (target.earlier ? "Its parts were unpacked before into the folder\n"
                           : "Its parts will be unpacked into the folder\n") +
           target.folder;
}

// The name comes from the style and not from the folder, so blue.style unpacked into blue-2 still
// gives blue-2/blue.json. The extension is appended, not replaced: blue.v2.style becomes
// blue.v2.json and keeps its .v2.
std::string UnpackedManifestPath(const std::string& path, const std::string& folder) {
    return platform::Utf8Path(platform::NativePath(folder) / platform::NativePath(path).stem()) +
           ".json";
}

bool UnpackStyleFile(const std::string& path, const std::string& folder, std::string& manifest,
                     std::string& error) {
    const reading::UnpackResult result = reading::UnpackStyle(path, folder, false);
    if (result.failure) {
        // The warnings that came before it, then what stopped the unpack and
        // its details, a line each.
        std::string text;
        for (const std::string& warning : result.warnings)
            text += "warning: " + reading::EscapedForMessage(warning) + "\n";
        text += reading::EscapedForMessage(result.failure->message);
        for (const std::string& detail : result.failure->details)
            text += "\n  " + reading::EscapedForMessage(detail);
        // The text is empty only when there were no warnings, no details and an empty message; the
        // user then still learns which file it was.
        error = text.empty() ? path + ": cannot be unpacked" : text;
        return false;
    }
    // The unpack names its manifest style.json; the project is named after
    // the style.
    const std::string& written = result.manifestPath;
    manifest = UnpackedManifestPath(path, folder);
    std::error_code renameError;
    // For a style named style.style the two paths can already be the same, and no rename is
    // needed.
    if (written != manifest)
        std::filesystem::rename(platform::NativePath(written), platform::NativePath(manifest),
                                renameError);
    // `manifest` is already set at this point, so callers must go by the return value and not by
    // whether it is empty.
    if (renameError) {
        error = manifest + ": " + renameError.message();
        return false;
    }
    return true;
}

} // namespace app

/*
 * Tracks which manifest file the dialog's project belongs to and what that file last held. Open
 * and Save do the file work first and call adopt once it has succeeded; adopt then updates the
 * path, the saved state and the recent list together. The recent list lives in the settings and is
 * read anew for each change, so no copy is kept in memory.
 */
#include "app/Project.h"

#include "platform/FilePath.h"
#include "platform/ui/Registry.h"

#include <algorithm>
#include <filesystem>

namespace app {

namespace {

std::string valueName(std::size_t index) {
    return "File" + std::to_string(index + 1);
}

// The name after the path's drive and folder, with the system's separators
// ('\\' as well as '/' on Windows).
std::string fileNameOf(const std::string& path) {
    // Cuts by length, which needs the folder part to keep its final separator: "/a/b.json" has the
    // folder "/a/", so the name starts at index 3.
    return path.substr(platform::FolderOfPath(path).size());
}

} // namespace

Project::Project() : m_saved(manifest::StyleManifest::Defaults()) {}

std::string Project::Name() const {
    return m_path.empty() ? std::string("Untitled") : fileNameOf(m_path);
}

bool Project::Open(const std::string& path, manifest::StyleManifest& manifest, std::string& error) {
    if (!m_file.Read(path, manifest, error))
        return false;
    adopt(path, manifest);
    return true;
}

bool Project::Save(const std::string& path, const manifest::StyleManifest& manifest,
                   std::string& error) {
    // The dialog knows only paths: the conversion options of the components
    // it left as they were stay.
    manifest::StyleManifest kept = manifest;
    kept.KeepConversionsOf(m_saved);
    if (!m_file.Write(path, kept, error))
        return false;
    // Adopts kept, not the dialog's manifest, so the saved state matches the file and the next
    // save still finds the conversions.
    adopt(path, kept);
    return true;
}

void Project::adopt(const std::string& path, const manifest::StyleManifest& manifest) {
    // Kept whole, so that the recent list still finds it from elsewhere.
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(platform::NativePath(path), error);
    // path may refer to m_path itself, as when the open project is saved again, so it is not used
    // after this assignment. If no absolute path can be made, the given one stays.
    m_path = error ? path : platform::Utf8Path(absolute.lexically_normal());
    m_saved = manifest;
    Remember(m_path);
}

void Project::Reset(const manifest::StyleManifest& manifest) {
    m_path.clear();
    m_saved = manifest;
    m_file.Clear();
}

bool Project::IsChanged(const manifest::StyleManifest& current) const {
    manifest::StyleManifest kept = current;
    // The dialog's state carries no conversion options; without this step an untouched project
    // that has some would count as changed.
    kept.KeepConversionsOf(m_saved);
    return !(kept == m_saved);
}

std::string Project::Title(const std::string& caption, bool changed) const {
    if (m_path.empty() && !changed)
        return caption;
    return Name() + (changed ? "*" : "") + " - " + caption;
}

std::vector<std::string> Project::Recent() {
    platform::Registry registry;
    std::vector<std::string> paths;
    if (!registry.OpenKey(kRecentKey))
        return paths;
    for (std::size_t i = 0; i < kRecentCount; ++i) {
        std::string path = registry.QueryValue(valueName(i));
        if (path.empty())
            break;
        paths.push_back(std::move(path));
    }
    return paths;
}

void Project::Remember(const std::string& path) {
    std::vector<std::string> paths = Recent();
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > kRecentCount)
        paths.resize(kRecentCount);
    storeRecent(paths);
}

void Project::Forget(const std::string& path) {
    std::vector<std::string> paths = Recent();
    std::erase(paths, path);
    storeRecent(paths);
}

void Project::storeRecent(const std::vector<std::string>& paths) {
    platform::Registry registry;
    if (!registry.CreateKey(kRecentKey))
        return;
    // Writes the unused places as empty, so that entries of a longer earlier list do not come
    // back.
    for (std::size_t i = 0; i < kRecentCount; ++i)
        registry.SetValue(valueName(i), i < paths.size() ? paths[i] : std::string());
}

} // namespace app

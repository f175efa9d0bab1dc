#pragma once
// The project the main dialog holds: the manifest file it was opened from or
// saved to (none for a new one), what that file held as of the last open or
// save, and the list of recently opened projects kept in the settings.
//
// A project is a style manifest, the JSON the batch compiler reads, so a
// project saved here compiles there into the same style file.

#include "manifest/ManifestFile.h"
#include "manifest/StyleManifest.h"

#include <string>
#include <vector>

namespace app {

// Where the recently opened projects are remembered, newest first, as the
// values "File1" to "File8" (an empty value ends the list).
inline constexpr char kRecentKey[] = "Software\\Corvane\\Tessaly\\1.0\\Recent";
inline constexpr std::size_t kRecentCount = 8;

// The project file dialogs' filter and extension. Open shows projects and
// style files together first, since it opens either.
inline constexpr char kProjectFilter[] =
    "Projects and style files (*.json; *.style)|*.json;*.style|Tessaly projects (*.json)|*.json|"
    "Style files (*.style)|*.style|All Files (*.*)|*.*||";
inline constexpr char kProjectSaveFilter[] =
    "Tessaly projects (*.json)|*.json|All Files (*.*)|*.*||";
inline constexpr char kProjectExtension[] = "json";

class Project {
public:
    Project();

    // The manifest file (its absolute path), or empty for a project never
    // saved.
    const std::string& Path() const { return m_path; }
    // The file's name without its folder, or "Untitled".
    std::string Name() const;

    // Reads the manifest `path` into `manifest`; on success it becomes this
    // project (its content the saved state) and heads the recent list.
    // False with `error` set (the file and the reason); nothing changes then.
    bool Open(const std::string& path, manifest::StyleManifest& manifest, std::string& error);

    // Writes `manifest` to `path`, which becomes this project's file; the
    // manifest is then the saved state and `path` heads the recent list.
    bool Save(const std::string& path, const manifest::StyleManifest& manifest, std::string& error);

    // A new project: no file, `manifest` as the saved state.
    void Reset(const manifest::StyleManifest& manifest);

    // The state of the last open or save.
    const manifest::StyleManifest& Saved() const { return m_saved; }

    // Whether `current` differs from the state of the last open or save.
    bool IsChanged(const manifest::StyleManifest& current) const;

    // The window caption: `caption` alone for an untouched new project,
    // else the project's name, "*" while it has unsaved changes, " - " and
    // `caption`.
    std::string Title(const std::string& caption, bool changed) const;

    // The recently opened or saved projects, newest first.
    static std::vector<std::string> Recent();
    // Puts `path` at the head of the recent list (once; at most kRecentCount).
    static void Remember(const std::string& path);
    // Takes `path` off the recent list (a file that is gone).
    static void Forget(const std::string& path);

private:
    // `path` holds `manifest` now: it is this project's file and saved state.
    void adopt(const std::string& path, const manifest::StyleManifest& manifest);
    static void storeRecent(const std::vector<std::string>& paths);

    std::string m_path;
    manifest::StyleManifest m_saved;
    manifest::ManifestFile m_file;
};

} // namespace app

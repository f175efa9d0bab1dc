#pragma once
// A manifest as the program keeps it open as a project: read as the batch
// compiler reads it (the keys a newer version wrote are skipped, not
// refused), and written back in its own form, changing only what changed,
// with the paths stored from the manifest's own folder.

#include "ManifestParser.h"
#include "StyleManifest.h"

#include <string>

namespace manifest {

class ManifestFile {
public:
    // Reads the manifest `path` over StyleManifest::Defaults() into
    // `manifest` and remembers its text. False, with `error` naming the
    // file and the reason, when it cannot be read or is not a manifest;
    // `manifest` and the remembered text are then unchanged.
    bool Read(const std::string& path, StyleManifest& manifest, std::string& error);

    // Writes `manifest` to `path` (ManifestWriteOptions: paths from `path`'s
    // folder, the changed effects, or all with `allEffects`), in the form of
    // the text last read or written, or as a new manifest. The existing file
    // is replaced only by a complete new one. False with `error` set on
    // failure; the remembered text then stays.
    bool Write(const std::string& path, const StyleManifest& manifest, std::string& error,
               bool allEffects = false);

    // Forgets the remembered text (a new, empty project).
    void Clear();

private:
    bool m_known = false;
    ManifestDocument m_document;
};

} // namespace manifest

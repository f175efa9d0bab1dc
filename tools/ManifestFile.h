#pragma once
// A manifest as the program keeps it open as a project: read leniently (the
// keys a newer version wrote are skipped, not refused), and written back
// with those keys kept and the paths stored from the manifest's own folder.
// The interface is free of Qt types, for callers that know none.

#include "StyleManifest.h"

#include <memory>
#include <string>

namespace tools {

class ManifestFile {
public:
    ManifestFile();
    ~ManifestFile();
    ManifestFile(const ManifestFile&) = delete;
    ManifestFile& operator=(const ManifestFile&) = delete;

    // Reads the manifest `path` over StyleManifest::Defaults() into
    // `manifest` and remembers its document. False, with `error` naming the
    // file and the reason, when it cannot be read or is not a manifest;
    // `manifest` and the remembered document are then unchanged.
    bool Read(const std::string& path, StyleManifest& manifest, std::string& error);

    // Writes `manifest` to `path` (ManifestWriteOptions: paths from `path`'s
    // folder, the changed effects, or all with `allEffects`), keeping the
    // unknown keys of the document last read. The existing file is replaced
    // only by a complete new one. False with `error` set on failure.
    bool Write(const std::string& path, const StyleManifest& manifest, std::string& error,
               bool allEffects = false);

    // Forgets the remembered document (a new, empty project).
    void Clear();

private:
    struct Document;
    std::unique_ptr<Document> m_document;
};

} // namespace tools

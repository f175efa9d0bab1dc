/*
 * Loads and saves a manifest, keeping the last parsed document so that the next Write can hand it
 * to WriteManifest as the original to follow.
 */
#include "ManifestFile.h"

#include "ManifestWriter.h"
#include "platform/FilePath.h"

#include <filesystem>
#include <system_error>

namespace manifest {

bool ManifestFile::Read(const std::string& path, StyleManifest& manifest, std::string& error) {
    // Reading into locals and moving them only on success keeps a failed read from touching the
    // caller's manifest or the remembered document.
    StyleManifest read = StyleManifest::Defaults();
    ManifestDocument document;
    if (!ManifestParser::ReadFile(path, read, error, nullptr, &document))
        return false;
    manifest = std::move(read);
    m_document = std::move(document);
    m_known = true;
    return true;
}

bool ManifestFile::Write(const std::string& path, const StyleManifest& manifest, std::string& error,
                         bool allEffects) {
    std::error_code failure;
    // A bare file name has an empty parent folder, so the path is made absolute first; if that
    // fails, the path as given is used.
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(path), failure);
    ManifestWriteOptions options;
    options.baseDir = platform::Utf8Path((failure ? platform::NativePath(path) : absolute).parent_path());
    options.allEffects = allEffects;
    options.original = m_known ? &m_document : nullptr;
    const std::string text = WriteManifest(manifest, options);
    if (!WriteManifestText(path, text, error))
        return false;
    // What was written is the form the next save keeps, and `manifest` the
    // values it holds.
    ManifestParser parser(path, options.baseDir);
    StyleManifest written = StyleManifest::Defaults();
    // The file is already written here, so the outcome of this parse does not change the result.
    if (parser.Parse(text, written)) {
        m_document = parser.Document();
        m_document.read = manifest;
        m_known = true;
    }
    return true;
}

void ManifestFile::Clear() {
    m_known = false;
    m_document = ManifestDocument();
}

} // namespace manifest

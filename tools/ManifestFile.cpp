/*
 * Keeps the JSON object of the manifest last read between Read and Write, so that the writer can
 * start from it and carry its unknown keys over.
 */
#include "ManifestFile.h"

#include "ManifestParser.h"
#include "ManifestWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace tools {

struct ManifestFile::Document {
    QJsonObject object;
};

ManifestFile::ManifestFile() : m_document(std::make_unique<Document>()) {}

// Defined here because unique_ptr needs the complete Document to delete it.
ManifestFile::~ManifestFile() = default;

bool ManifestFile::Read(const std::string& path, StyleManifest& manifest, std::string& error) {
    // The parser fills its target as it goes, so a failure halfway must hit only these locals.
    StyleManifest read = StyleManifest::Defaults();
    QJsonObject object;
    if (!ManifestParser::ReadFile(path, read, error, &object))
        return false;
    manifest = std::move(read);
    m_document->object = std::move(object);
    return true;
}

// Leaves the remembered document as it was; later writes start from the same one.
bool ManifestFile::Write(const std::string& path, const StyleManifest& manifest, std::string& error,
                         bool allEffects) {
    ManifestWriteOptions options;
    options.baseDir = QFileInfo(QFile::decodeName(path.c_str())).absolutePath();
    options.allEffects = allEffects;
    options.original = m_document->object;
    return WriteManifestFile(path, manifest, options, error);
}

void ManifestFile::Clear() {
    m_document->object = QJsonObject();
}

} // namespace tools

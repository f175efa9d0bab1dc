#pragma once
// Writes a style manifest: the JSON that ManifestParser reads and the batch
// compiler compiles, so that a manifest written from a StyleManifest and
// read back over StyleManifest::Defaults() gives the same StyleManifest.
//
// Every text and path key is written (an empty path leaves the component
// out); "effects" holds every effect whose values differ from the table's
// start values, with the columns that differ ("file" and the numbers
// "flags", "dx", "dy", "interval", "width", "height"), or, when asked,
// every effect with every column. Paths that lie under the manifest's
// folder are stored relative to it, with '/' between the parts; others stay
// absolute. Keys of an earlier document that this program does not know (a
// newer version's) are kept as they stood.

#include "StyleManifest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <string>

namespace tools {

struct ManifestWriteOptions {
    // The folder the manifest is written to; relative paths in the manifest
    // are stored from here. Empty: paths are stored as they stand.
    QString baseDir;
    // Every effect with every column, not only what differs from the start.
    bool allEffects = false;
    // The document the manifest was read from (ManifestParser::Document());
    // its keys unknown to this program are written again. Known keys are
    // replaced by the manifest's values.
    QJsonObject original;
};

// The manifest's JSON text: an indented object ending in a line feed.
QByteArray WriteManifest(const StyleManifest& manifest, const ManifestWriteOptions& options);

// Writes WriteManifest's text to `path` (system encoding) through a
// temporary file beside it that replaces the file only when complete, so a
// failed write leaves an existing manifest as it was. False, with `error`
// naming the path and the system's reason, when it cannot be written.
bool WriteManifestFile(const std::string& path, const StyleManifest& manifest,
                       const ManifestWriteOptions& options, std::string& error);

// `path` as a manifest in `baseDir` stores it: relative (with '/') when it
// lies under `baseDir`, else absolute; an empty path stays empty, and a
// relative one is first taken from the current directory.
QString StoredPath(const std::string& path, const QString& baseDir);

} // namespace tools

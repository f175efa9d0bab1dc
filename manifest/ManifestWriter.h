#pragma once
// Writes a style manifest: the JSON that ManifestParser reads and the batch
// compiler compiles, so that a manifest written from a StyleManifest and
// read back over StyleManifest::Defaults() gives the same StyleManifest.
//
// A manifest that was read (ManifestWriteOptions::original) keeps its own
// form: only the values that changed since it was read are rewritten, in
// their place; a key it lacks is added at the end of its object, indented as
// the file indents (its own indent width and line ends), on one line where
// the object stands on one line. Key order, spacing, unknown keys and
// effects, "$schema", and the words of an effect's "style", "animation",
// "singleCycle" and "trail" stay; a changed flags value keeps to words while
// words can say it (else the words give way to "flags").
//
// A new manifest has every text and path key in the component table's order
// (an empty path leaves the component out), then "effects" with every effect
// whose values differ from the table's start values, with the columns that
// differ, or, when asked, every effect with every column; the flags are
// said in words where they can be, as the effect editor shows them. It is
// indented by four spaces and ends in a line feed. Paths that lie under the
// manifest's folder are stored relative to it, with '/' between the parts;
// others stay absolute. A component with conversion options is written in
// the object form.

#include "ManifestParser.h"
#include "StyleManifest.h"

#include <string>

namespace manifest {

struct ManifestWriteOptions {
    // The folder the manifest is written to; relative paths in the manifest
    // are stored from here. Empty: paths are stored as they stand.
    std::string baseDir;
    // Every effect with every column, not only what differs from the start.
    bool allEffects = false;
    // The document the manifest was read from (ManifestParser::Document()),
    // whose form the written text keeps; null for a new manifest.
    const ManifestDocument* original = nullptr;
};

// The manifest's JSON text.
std::string WriteManifest(const StyleManifest& manifest, const ManifestWriteOptions& options);

// Writes WriteManifest's text to `path` through a temporary file beside it
// that replaces the file only when complete, so a failed write leaves an
// existing manifest as it was. False, with `error` naming the path and the
// system's reason, when it cannot be written.
bool WriteManifestFile(const std::string& path, const StyleManifest& manifest,
                       const ManifestWriteOptions& options, std::string& error);

// Writes the manifest text `text` to `path` as WriteManifestFile does.
bool WriteManifestText(const std::string& path, const std::string& text, std::string& error);

// `path` as a manifest in `baseDir` stores it: relative (with '/') when it
// lies under `baseDir`, else absolute with the system's separators; an empty
// path stays empty, and a relative one is first taken from the current
// directory.
std::string StoredPath(const std::string& path, const std::string& baseDir);

} // namespace manifest

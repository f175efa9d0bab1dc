#pragma once
// Reads a style manifest: a JSON object naming the style's texts, component
// files and effect overrides, for example
//
//   { "description": "Blue", "bitmap": "main.bmp",
//     "effects": { "ROOM": { "file": "room.bmp", "interval": 80 },
//                  "TIP": { "style": "Bitmap", "animation": "Scroll" } } }
//
// Keys: each row's manifestKey of stylefile::kStyleComponents ("description"
// and "creator" are texts, the others paths, or objects of a path "source"
// and the conversion options of ComponentSource.h; "" leaves a component
// out); "effects", mapping an effect's name (exact case) to an object of
// "file" and the number columns of kEffectColumns ("flags", "dx", "dy",
// "interval", "width", "height"; "file" may be an object as a component
// path may, but not for "(Standard)"), or, instead of "flags", the editor's
// choices of kChoiceKeys ("style", "animation", "singleCycle", "trail"),
// applied to the row's current flags; "$schema", which names the schema an
// editor checks the manifest with, and is otherwise ignored. Relative paths
// are taken from the manifest's folder; an effect "file" of exactly
// "(Standard)" stays the built-in picture. What a manifest leaves out keeps
// its value.
//
// A key or an effect this program does not know (a newer version's) is
// skipped with a warning; every other fault refuses the manifest. Each
// message starts with the source's name, the line and the column.

#include "JsonText.h"
#include "StyleManifest.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace manifest {

// The manifest path that names standard input.
inline constexpr char kStandardInput[] = "-";
// The largest manifest read, in bytes; a larger one is refused unread.
inline constexpr std::size_t kMaxManifestSize = std::size_t(16) << 20;
// The key that names a manifest's schema.
inline constexpr char kSchemaKey[] = "$schema";

// A manifest's text as it was read, where each of its values stands, and
// the manifest it gave: what a writer needs to change only what changed.
struct ManifestDocument {
    std::string text;
    JsonNode root;
    StyleManifest read;
    std::string baseDir; // the folder its relative paths were taken from
};

class ManifestParser {
public:
    // `sourceName` starts every message (usually the manifest's path);
    // `baseDir` is the folder that relative paths are taken from ("" or "."
    // leaves them as they are).
    ManifestParser(std::string sourceName, std::string baseDir);

    // Reads the manifest file at `path` (kStandardInput: standard input,
    // whose relative paths are taken from the current folder) over
    // `manifest`. False, with error() set, when the file cannot be read, is
    // larger than kMaxManifestSize, or is not a valid manifest; `manifest`
    // may then be partly changed. The warnings go to `warnings`, the text
    // read and its layout to `document`, when given.
    static bool ReadFile(const std::string& path, StyleManifest& manifest, std::string& error,
                         std::vector<std::string>* warnings = nullptr,
                         ManifestDocument* document = nullptr);

    // Applies the manifest text `json` over `manifest`. False on malformed
    // JSON, a repeated key, a value of the wrong type, a fraction or a
    // number out of its column's range, a lone surrogate in a path; the
    // message gives the line and column and names the key.
    bool Parse(std::string_view json, StyleManifest& manifest);

    const std::string& error() const { return m_error; }
    // The keys and effects the last Parse skipped, one message each
    // ("style.json:3:5: unknown key \"future\", ignored").
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // The text the last successful Parse read, with its layout and result.
    const ManifestDocument& Document() const { return m_document; }

private:
    class Walk;

    std::string m_sourceName;
    std::string m_baseDir;
    std::string m_error;
    std::vector<std::string> m_warnings;
    ManifestDocument m_document;
};

} // namespace manifest

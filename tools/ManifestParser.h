#pragma once
// Reads a style manifest: a JSON object naming the style's texts, component
// files and effect overrides, for example
//
//   { "description": "Blue", "bitmap": "main.bmp",
//     "effects": { "ROOM": { "file": "room.bmp", "interval": 80 },
//                  "TIP": { "style": "Bitmap", "animation": "Scroll" } } }
//
// Keys: each row's manifestKey of stylefile::kStyleComponents ("description"
// and "creator" are texts, the others paths; "" leaves a component out);
// "effects", mapping an
// effect's name (exact case) to an object of "file", "flags", "dx", "dy",
// "interval", "width", "height", or, instead of "flags", the editor's
// choices "style" ("Pin", "Bitmap", "Memory"), "animation" ("Scroll",
// "Flip", "Zoom" or null for none), "singleCycle" and "trail" (booleans),
// applied to the row's current flags. Relative paths are taken from the
// manifest's folder; an effect "file" of exactly "(Standard)" stays the
// built-in picture. What a manifest leaves out keeps its value.

#include "StyleManifest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <string>

namespace tools {

// The manifest path that names standard input.
inline constexpr char kStandardInput[] = "-";
// The largest manifest read, in bytes; a larger one is refused unread.
inline constexpr qsizetype kMaxManifestSize = qsizetype(16) << 20;

class ManifestParser {
public:
    // `sourceName` starts every message (usually the manifest's path);
    // `baseDir` is the folder that relative paths are taken from ("" or "."
    // leaves them as they are).
    ManifestParser(std::string sourceName, QString baseDir);

    // Reads the manifest file at `path` (system encoding; kStandardInput:
    // standard input, whose relative paths are taken from the current
    // folder) over `manifest`. False, with error() set, when the file cannot
    // be read, is larger than kMaxManifestSize, or is not a valid manifest;
    // `manifest` may then be partly changed.
    // With `document` given, unknown keys and effects are skipped rather
    // than refused and the object read is left there (see SetKeepUnknown).
    static bool ReadFile(const std::string& path, StyleManifest& manifest, std::string& error,
                         QJsonObject* document = nullptr);

    // Applies the manifest text `json` over `manifest`. False on malformed
    // JSON (the message gives line and column), a repeated key, an unknown
    // key or effect, a value of the wrong type, a fraction or a number out
    // of its column's range; the message names the key.
    bool Parse(const QByteArray& json, StyleManifest& manifest);

    const std::string& error() const { return m_error; }

    // Whether keys and effects this program does not know are skipped
    // rather than refused (a project written by a newer version); their
    // values stay in Document(). Off by default.
    void SetKeepUnknown(bool keep) { m_keepUnknown = keep; }
    // The object the last successful Parse read, unknown keys included.
    const QJsonObject& Document() const { return m_document; }

private:
    bool parseTopLevel(const QJsonObject& object, StyleManifest& manifest);
    bool parseEffects(const QJsonValue& value, StyleManifest& manifest);
    bool parseEffect(const QString& name, const QJsonValue& value, EffectSettings& row);
    bool parseEffectChoices(const QString& keyPath, const QJsonObject& object,
                            platform::DWORD& flags);
    bool readText(const QString& keyPath, const QJsonValue& value, QString& text);
    bool readNumber(const QString& keyPath, const QJsonValue& value, double min, double max,
                    double& number);
    std::string resolvePath(const QString& path) const;
    bool fail(const QString& keyPath, const QString& problem);
    bool failAt(const QByteArray& json, qsizetype offset, const QString& problem);

    std::string m_sourceName;
    QString m_baseDir;
    std::string m_error;
    bool m_keepUnknown = false;
    QJsonObject m_document;
};

} // namespace tools

/*
 * Builds a manifest's JSON and saves it. WriteManifest starts with the original document's unknown
 * keys, adds the text and path fields, and then the object made by effectsObject, which compares
 * each effect row with StyleManifest::Defaults(). Component paths and effect pictures both go
 * through StoredPath, so one rule decides what becomes relative. WriteManifestFile has the
 * complete text in memory before it opens the output.
 */
#include "ManifestWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace tools {

namespace {

// The keys of an effect object that this program reads; any other key of an
// original effect object is kept.
constexpr const char* kEffectKeys[] = {"file",      "flags",       "dx",     "dy",
                                       "interval",  "width",       "height", "style",
                                       "animation", "singleCycle", "trail"};

// "effects" counts as known although it has no component row: effectsObject merges it separately,
// and copying it here would bring back old rows when no effect needs writing.
bool isKnownFieldKey(const QString& key) {
    return stylefile::FindComponentByManifestKey(key.toStdString()) != nullptr ||
           key == QLatin1String("effects");
}

// Works on a copy, so the original document stays intact. The choice keys "style", "animation",
// "singleCycle" and "trail" go too; their outcome is carried by the number "flags" instead.
QJsonObject unknownKeysOf(const QJsonObject& object) {
    QJsonObject kept = object;
    for (const char* key : kEffectKeys)
        kept.remove(QLatin1String(key));
    return kept;
}

// The effect's columns that are to be written: all of them, or those that
// differ from `start`.
QJsonObject effectObject(const EffectSettings& row, const EffectSettings& start, bool all,
                         const QString& baseDir, QJsonObject object) {
    if (all || row.fileName != start.fileName) {
        // The built-in marker is no path. StoredPath would take it from the current directory and
        // could turn it into an absolute path ending in "(Standard)".
        const bool standard = row.fileName == effects::kStandardFileName;
        object.insert(QStringLiteral("file"), standard ? QString::fromLatin1(row.fileName.c_str())
                                                       : StoredPath(row.fileName, baseDir));
    }
    const std::pair<const char*, double> numbers[] = {
        {"flags", row.flags},       {"dx", row.dx},       {"dy", row.dy},
        {"interval", row.interval}, {"width", row.width}, {"height", row.height},
    };
    // Must stay in the order of `numbers`, since the loop pairs the two arrays by index. With a
    // start dx of 0 and a row dx of 5, "dx": 5 is written; an equal dx adds no key unless `all` is
    // set.
    const double starts[] = {double(start.flags),    double(start.dx),    double(start.dy),
                             double(start.interval), double(start.width), double(start.height)};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        if (all || numbers[i].second != starts[i])
            object.insert(QLatin1String(numbers[i].first), numbers[i].second);
    return object;
}

QJsonObject effectsObject(const StyleManifest& manifest, const ManifestWriteOptions& options) {
    const StyleManifest defaults = StyleManifest::Defaults();
    // A missing "effects" key, or one that is not an object, gives an empty object here, so a
    // first write without an original takes the same path.
    const QJsonObject original = options.original.value(QLatin1String("effects")).toObject();
    QJsonObject result;
    // Effects this program does not know stay as they stood.
    for (auto it = original.begin(); it != original.end(); ++it)
        if (effects::EffectFindByName(it.key().toUtf8().constData()) < 0)
            result.insert(it.key(), it.value());
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const QString name = QString::fromLatin1(effects::EffectTable.name[i]);
        // An effect absent from the original yields an empty object, which the test below reads as
        // nothing to keep.
        const QJsonObject kept = unknownKeysOf(original.value(name).toObject());
        const bool changed = manifest.effects[i] != defaults.effects[i];
        // A row at its start values is still written when it has unknown keys, or those would be
        // lost; the entry then holds them alone.
        if (!changed && !options.allEffects && kept.isEmpty())
            continue;
        result.insert(name, effectObject(manifest.effects[i], defaults.effects[i],
                                         options.allEffects, options.baseDir, kept));
    }
    return result;
}

} // namespace

QString StoredPath(const std::string& path, const QString& baseDir) {
    const QString given = QFile::decodeName(path.c_str());
    if (given.isEmpty() || baseDir.isEmpty())
        return given;
    // cleanPath resolves "." and ".." in the text only and does not follow symbolic links. Both
    // sides are made absolute and cleaned so that they can be compared.
    const QString absolute = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const QString relative =
        QDir(QDir::cleanPath(QFileInfo(baseDir).absoluteFilePath())).relativeFilePath(absolute);
    // From "/s/blue", "/s/blue/fx/a.bmp" gives "fx/a.bmp" and is kept, while "/s/red/a.bmp" gives
    // "../red/a.bmp" and is stored absolute. The slash in "../" lets a file named "..a.bmp" count
    // as inside. relativeFilePath returns an absolute path for another Windows drive, hence the
    // last test.
    const bool under = !relative.startsWith(QLatin1String("../")) &&
                       relative != QLatin1String("..") && !QDir::isAbsolutePath(relative);
    return under ? relative : absolute;
}

QByteArray WriteManifest(const StyleManifest& manifest, const ManifestWriteOptions& options) {
    QJsonObject document;
    for (auto it = options.original.begin(); it != options.original.end(); ++it)
        if (!isKnownFieldKey(it.key()))
            document.insert(it.key(), it.value());
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        const std::string& value = manifest.fields.*field.member;
        document.insert(QLatin1String(field.manifestKey), field.IsPath()
                                                              ? StoredPath(value, options.baseDir)
                                                              : QString::fromStdString(value));
    }
    const QJsonObject effectRows = effectsObject(manifest, options);
    // Without the key the reader leaves the effects as they are, which over the defaults gives the
    // same rows.
    if (!effectRows.isEmpty())
        document.insert(QStringLiteral("effects"), effectRows);
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

bool WriteManifestFile(const std::string& path, const StyleManifest& manifest,
                       const ManifestWriteOptions& options, std::string& error) {
    const QByteArray text = WriteManifest(manifest, options);
    QSaveFile file(QFile::decodeName(path.c_str()));
    // The steps run in order and stop at the first failure, so errorString() tells of that step.
    // Without commit() the QSaveFile discards its temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = path + ": cannot write the manifest: " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace tools

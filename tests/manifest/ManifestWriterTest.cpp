// The manifest writer: what it writes reads back into the same manifest,
// paths are stored from the manifest's folder where they lie under it, only
// changed effects are written (all on request), and keys of a newer
// version's document survive a save.
#include "ManifestWriter.h"

#include "ManifestParser.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tools {
namespace {

constexpr int NETGET = 1;
constexpr int WARN = 4;
constexpr int TIP = 7;

QJsonObject asObject(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Reads `json` over the start values, as the batch compiler does, with the
// manifest standing in `baseDir`.
StyleManifest readBack(const QByteArray& json, const QString& baseDir, bool keepUnknown = false) {
    StyleManifest manifest = StyleManifest::Defaults();
    ManifestParser parser("written.json", baseDir);
    parser.SetKeepUnknown(keepUnknown);
    EXPECT_TRUE(parser.Parse(json, manifest)) << parser.error() << "\n" << json.toStdString();
    return manifest;
}

// A manifest with every kind of value changed: texts with characters beyond
// ASCII, paths inside and outside the project folder, and three effects.
StyleManifest edited(const std::string& project) {
    StyleManifest manifest = StyleManifest::Defaults();
    stylefile::StyleFields& f = manifest.fields;
    f.description = "Gr\xc3\xbcne \xe2\x98\x83 style";
    f.creator = "Ann \"quoted\"";
    f.bitmap = project + "/pics/main.bmp";
    f.colors = project + "/colors.txt";
    f.fonts = "/elsewhere/fonts.txt";
    manifest.effects[NETGET].fileName = project + "/netget.bmp";
    manifest.effects[NETGET].dx = -3;
    manifest.effects[WARN].interval = 250;
    manifest.effects[TIP].flags = 0x10001;
    manifest.effects[TIP].height = 4000000000u;
    return manifest;
}

TEST(ManifestWriterTest, WhatIsWrittenReadsBackTheSame) {
    const std::string project = "/home/ann/harbour";
    const StyleManifest manifest = edited(project);
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all effects" : "changed effects");
        ManifestWriteOptions options;
        options.baseDir = QString::fromStdString(project);
        options.allEffects = all;
        const QByteArray json = WriteManifest(manifest, options);
        const StyleManifest back = readBack(json, options.baseDir);
        for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
            EXPECT_EQ(back.fields.*field.member, manifest.fields.*field.member) << field.label;
        for (int i = 0; i < effects::EFFECT_COUNT; ++i)
            EXPECT_TRUE(back.effects[i] == manifest.effects[i]) << effects::EffectTable.name[i];
        EXPECT_TRUE(json.endsWith('\n'));
    }
}

TEST(ManifestWriterTest, PathsUnderTheFolderAreStoredRelative) {
    const QString base = QStringLiteral("/home/ann/harbour");
    const std::pair<std::string, QString> cases[] = {
        {"/home/ann/harbour/pics/main.bmp", "pics/main.bmp"},
        {"/home/ann/harbour/main.bmp", "main.bmp"},
        {"/home/ann/harbour/./x/../main.bmp", "main.bmp"},
        {"/home/ann/harbourside/main.bmp", "/home/ann/harbourside/main.bmp"},
        {"/home/ann/other.bmp", "/home/ann/other.bmp"},
        {"/elsewhere/a b.bmp", "/elsewhere/a b.bmp"},
        {"", ""},
    };
    for (const auto& [path, stored] : cases)
        EXPECT_EQ(StoredPath(path, base), stored) << path;
    // A path relative to the current folder names a file there.
    EXPECT_EQ(StoredPath("rel.bmp", base), QDir::current().absoluteFilePath("rel.bmp"));
    EXPECT_EQ(StoredPath("/abs/a.bmp", QString()), QStringLiteral("/abs/a.bmp"));
}

TEST(ManifestWriterTest, OnlyChangedEffectsAndColumnsUnlessAllAreAsked) {
    ManifestWriteOptions options;
    options.baseDir = QStringLiteral("/p");
    const QJsonObject plain = asObject(WriteManifest(StyleManifest::Defaults(), options));
    EXPECT_FALSE(plain.contains(QLatin1String("effects")));
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
        EXPECT_EQ(plain.value(QLatin1String(field.manifestKey)), QStringLiteral("")) << field.label;

    const QJsonObject changed = asObject(WriteManifest(edited("/p"), options));
    const QJsonObject rows = changed.value(QLatin1String("effects")).toObject();
    EXPECT_EQ(rows.keys(), (QStringList{"NETGET", "TIP", "WARN"}));
    EXPECT_EQ(rows.value(QLatin1String("NETGET")).toObject(),
              (QJsonObject{{"file", "netget.bmp"}, {"dx", -3}}));
    EXPECT_EQ(rows.value(QLatin1String("WARN")).toObject(), (QJsonObject{{"interval", 250}}));
    EXPECT_EQ(rows.value(QLatin1String("TIP")).toObject(),
              (QJsonObject{{"flags", 65537}, {"height", 4000000000.0}}));

    options.allEffects = true;
    const QJsonObject all =
        asObject(WriteManifest(StyleManifest::Defaults(), options)).value("effects").toObject();
    ASSERT_EQ(all.size(), effects::EFFECT_COUNT);
    EXPECT_EQ(all.value(QLatin1String("ENDAPP")).toObject(), (QJsonObject{{"file", "(Standard)"},
                                                                          {"flags", 34},
                                                                          {"dx", 1},
                                                                          {"dy", 0},
                                                                          {"interval", 100},
                                                                          {"width", 5},
                                                                          {"height", 5}}));
}

TEST(ManifestWriterTest, UnknownKeysOfTheOriginalAreKept) {
    const QByteArray newer = R"({
        "description": "old text", "formatVersion": 3, "preview": {"zoom": [1, 2]},
        "effects": {
            "ROOM": {"glow": true, "style": "Bitmap"},
            "WARN": {"interval": 90},
            "SPARKLE": {"dx": 4}
        }})";
    StyleManifest manifest = StyleManifest::Defaults();
    ManifestParser parser("newer.json", QStringLiteral("/p"));
    parser.SetKeepUnknown(true);
    ASSERT_TRUE(parser.Parse(newer, manifest)) << parser.error();
    manifest.fields.description = "new text";
    manifest.effects[WARN].interval = 100; // back to the start value

    ManifestWriteOptions options;
    options.baseDir = QStringLiteral("/p");
    options.original = parser.Document();
    const QByteArray json = WriteManifest(manifest, options);
    const QJsonObject written = asObject(json);
    EXPECT_EQ(written.value(QLatin1String("description")), QStringLiteral("new text"));
    EXPECT_EQ(written.value(QLatin1String("formatVersion")), 3);
    EXPECT_EQ(written.value(QLatin1String("preview")), asObject(newer).value("preview"));
    const QJsonObject rows = written.value(QLatin1String("effects")).toObject();
    EXPECT_EQ(rows.value(QLatin1String("SPARKLE")).toObject(), (QJsonObject{{"dx", 4}}));
    // ROOM's Bitmap choice is written as its flags, beside the kept key.
    EXPECT_EQ(rows.value(QLatin1String("ROOM")).toObject(),
              (QJsonObject{{"glow", true}, {"flags", 0x10008}}));
    EXPECT_FALSE(rows.contains(QLatin1String("WARN")));
    // The batch compiler refuses what it does not know; the program keeps it.
    StyleManifest strict = StyleManifest::Defaults();
    EXPECT_FALSE(ManifestParser("w.json", QStringLiteral("/p")).Parse(json, strict));
    EXPECT_TRUE(readBack(json, QStringLiteral("/p"), true).effects[0] == manifest.effects[0]);
}

TEST(ManifestWriterTest, FileIsReplacedWholeOrLeftAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("project.json")).toStdString();
    {
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("{\"description\": \"old\"}");
    }
    ManifestWriteOptions options;
    options.baseDir = dir.path();
    std::string error;
    const StyleManifest manifest = edited(dir.path().toStdString());
    ASSERT_TRUE(WriteManifestFile(path, manifest, options, error)) << error;
    StyleManifest back = StyleManifest::Defaults();
    QJsonObject document;
    ASSERT_TRUE(ManifestParser::ReadFile(path, back, error, &document)) << error;
    EXPECT_EQ(back.fields.bitmap, manifest.fields.bitmap);
    EXPECT_EQ(document.value(QLatin1String("bitmap")), QStringLiteral("pics/main.bmp"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"project.json"});

    const std::string missing = dir.filePath(QStringLiteral("none/project.json")).toStdString();
    EXPECT_FALSE(WriteManifestFile(missing, manifest, options, error));
    EXPECT_EQ(error.rfind(missing + ": cannot write the manifest: ", 0), 0u) << error;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

} // namespace
} // namespace tools

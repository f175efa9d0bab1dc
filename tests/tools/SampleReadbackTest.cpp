// The sample style in examples/ compiled by the binary and read back with
// python3-olefile: every element is there with the bytes of its source.
#include "StyleReadback.h"
#include "ToolProcess.h"
#include "effects/EffectTable.h"
#include "platform/Resources.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace tools::test {
namespace {

// The macro must expand to a string literal, since it is joined to the path when compiled.
const QString kSample = QStringLiteral(TESSALY_SOURCE_DIR "/examples/sample");

// Streams are kept by path with their bytes. Storages have no bytes, so their paths are enough,
// and a set lets them be compared without regard to order.
struct Readback {
    std::map<QString, QByteArray> streams;
    QSet<QString> storages;
};

// What read_style.py (python3-olefile) reads of the file; fails the test
// when the reader refuses it or the zlib stream is not exactly the file.
Readback ReadBack(const QString& styleFile) {
    std::string error;
    const QJsonObject report =
        stylefile_test::ReadStyleWithOlefile(styleFile.toStdString(), &error);
    EXPECT_TRUE(error.empty()) << error;
    const QJsonObject zlib = report.value(QStringLiteral("zlib")).toObject();
    // A field absent from the report reads as false here, and as -1 in the next check, so an
    // incomplete report fails instead of passing as a good one.
    EXPECT_TRUE(zlib.value(QStringLiteral("complete")).toBool());
    EXPECT_EQ(zlib.value(QStringLiteral("trailing_bytes")).toInt(-1), 0);
    Readback readback;
    for (const QJsonValue& value : report.value(QStringLiteral("elements")).toArray()) {
        const QJsonObject element = value.toObject();
        const QString path = element.value(QStringLiteral("path")).toString();
        // The bytes come as base64 because JSON cannot carry arbitrary binary data; they are
        // decoded here, so the caller compares raw bytes.
        if (element.value(QStringLiteral("kind")).toString() == QStringLiteral("storage"))
            readback.storages.insert(path);
        else
            readback.streams[path] = QByteArray::fromBase64(
                element.value(QStringLiteral("base64")).toString().toLatin1());
    }
    return readback;
}

QByteArray BuiltInPicture(int pffResourceId) {
    const platform::HRSRC found = platform::FindResource("PFF", pffResourceId);
    const auto* bytes =
        static_cast<const char*>(platform::LockResource(platform::LoadResource(found)));
    // Copies the resource into an array of its own. An absent resource gives an empty array, which
    // the test then rejects before it compares.
    return bytes ? QByteArray(bytes, platform::SizeofResource(found)) : QByteArray();
}

TEST(SampleReadbackTest, EveryElementHoldsTheBytesOfItsSource) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
    const QString styleFile = dir.filePath("sample.style");
    // Run elsewhere than the sample's folder: the manifest's paths are its own.
    const ToolRun run = RunTool({"compile", kSample + "/sample.json", "-o", styleFile}, dir.path(),
                                dir.filePath("tmp"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The sample must compile without a single warning, not just succeed.
    EXPECT_EQ(run.err, "");

    const Readback readback = ReadBack(styleFile);
    const QJsonObject manifest =
        QJsonDocument::fromJson(ReadBytes(kSample + "/sample.json")).object();
    // Latin-1 matches the Windows-1252 bytes of the style file except in 0x80 to 0x9F. A sample
    // text with a character from there, such as the euro sign, would need another conversion here.
    std::map<QString, QByteArray> expected = {
        {"Description", manifest.value("description").toString().toLatin1()},
        {"Creator", manifest.value("creator").toString().toLatin1()},
    };
    // Name of the stream in the style file, then the key in the manifest. The two differ in case,
    // so one cannot be used for the other.
    const std::pair<const char*, const char*> components[] = {
        {"Bitmap", "bitmap"},     {"Toolbars", "toolbars"}, {"LargeAVI", "largeAvi"},
        {"SmallAVI", "smallAvi"}, {"ItemPics", "itemPics"}, {"MenuPics", "menuPics"},
        {"Colors", "colors"},     {"Metrics", "metrics"},   {"Fonts", "fonts"},
        {"Settings", "settings"}};
    for (const auto& [stream, key] : components) {
        expected[stream] = ReadBytes(kSample + '/' + manifest.value(key).toString());
        // A key that is absent from the manifest or a source that cannot be read would give empty
        // bytes here. Stopping at this point keeps an empty stream from matching an empty
        // expectation.
        ASSERT_FALSE(expected[stream].isEmpty()) << key;
    }
    // The overrides of sample.json, worked out by hand from the start values.
    const std::map<QString, QByteArray> overriddenInfo = {{"NETGET", "1,2,0,60,5,5"},
                                                          {"WARN", "8,1,-1,250,4,4"},
                                                          {"ENDAPP", "6,1,0,100,5,5"},
                                                          {"TIP", "65537,1,0,100,16,16"}};
    QSet<QString> effectNames;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const QString name = effects::EffectTable.name[i];
        effectNames.insert(name);
        const auto info = overriddenInfo.find(name);
        // An override comes first, then PROBLEM with its own first number, then the common record.
        // NETGET gives 1,2,0,60,5,5 from the map, PROBLEM 2,1,0,100,5,5 and ROOM 8,1,0,100,5,5.
        expected[name + "/Info"] = info != overriddenInfo.end() ? info->second
                                   : name == "PROBLEM"          ? QByteArray("2,1,0,100,5,5")
                                                                : QByteArray("8,1,0,100,5,5");
        // NETGET is the one effect for which the sample brings a picture; the others must hold the
        // built-in one, byte for byte.
        expected[name + "/Bitmap"] = name == "NETGET"
                                         ? ReadBytes(kSample + "/netget.bmp")
                                         : BuiltInPicture(effects::EffectTable.pffResourceId[i]);
        ASSERT_FALSE(expected[name + "/Bitmap"].isEmpty()) << name.toStdString();
    }

    EXPECT_EQ(readback.storages, effectNames);
    // Equal counts, together with finding each expected path below, also rule out streams that
    // nobody expected. It is fatal because the differences that follow would say little.
    ASSERT_EQ(readback.streams.size(), expected.size());
    for (const auto& [path, bytes] : expected) {
        const auto found = readback.streams.find(path);
        ASSERT_NE(found, readback.streams.end()) << path.toStdString();
        // Compares inside EXPECT_TRUE so that a failure prints the two sizes and not the whole
        // binary contents.
        EXPECT_TRUE(found->second == bytes) << path.toStdString() << ": " << found->second.size()
                                            << " bytes, expected " << bytes.size();
    }
}

TEST(SampleReadbackTest, EveryThreadCountWritesTheSameStyleFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
    // The sample's compound file is several deflate blocks, so more than one
    // thread has work.
    QByteArray first;
    // The empty entry stands for a run without --jobs, so the default thread count is held to the
    // same bytes as 1, 2 and 8.
    for (const char* jobs : {"1", "2", "8", ""}) {
        const QString styleFile = dir.filePath(QStringLiteral("sample-%1.style").arg(jobs));
        QStringList args = {"compile", kSample + "/sample.json", "-o", styleFile};
        if (*jobs != '\0')
            args << "--jobs" << jobs;
        const ToolRun run = RunTool(args, dir.path(), dir.filePath("tmp"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QByteArray bytes = ReadBytes(styleFile);
        // The run with one thread sets the reference and is compared with itself; the later runs
        // are the real comparison.
        if (first.isEmpty())
            first = bytes;
        EXPECT_TRUE(bytes == first) << "--jobs " << jobs;
    }
    // The style file itself, pinned: the same bytes at every thread count.
    EXPECT_EQ(first.size(), 7838);
    // This hash depends on the compression as well as the contents. If it changes while the hash
    // of the inflated file below does not, the style still says the same and just the deflate
    // output differs.
    EXPECT_EQ(stylefile_test::Sha256Hex(first.toStdString()),
              "9f8e6c3471703a3a4f80d4d5fc6f997ca2b9bc5b62f96be308cf04ceef29700c");
    // What the client reads, pinned: the inflated compound file.
    const auto outer = stylefile_test::Inflate(first.toStdString());
    // Requires a single zlib stream before its contents are judged; the error text tells why if it
    // is not.
    EXPECT_TRUE(outer.oneStream) << outer.error;
    // 488448 is 954 * 512, a whole number of 512-byte sectors, as a compound file with sectors of
    // that size has.
    EXPECT_EQ(outer.content.size(), 488448u);
    EXPECT_EQ(stylefile_test::Sha256Hex(outer.content),
              "1f9bd341d7555699191ef19207b671f9a318f61c1f2e0408e4fb9d43773c8528");
}

} // namespace
} // namespace tools::test

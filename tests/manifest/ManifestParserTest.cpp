#include "ManifestParser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

namespace tools {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int ROOM = 0;
constexpr int NETGET = 1;
constexpr int ENDAPP = 6;

struct Parsed {
    bool ok;
    std::string error;
    StyleManifest manifest;
};

Parsed ParseText(const char* json, const QString& baseDir = QStringLiteral("base")) {
    Parsed parsed{false, {}, StyleManifest::Defaults()};
    ManifestParser parser("style.json", baseDir);
    parsed.ok = parser.Parse(QByteArray(json), parsed.manifest);
    parsed.error = parser.error();
    return parsed;
}

bool SameRow(const EffectSettings& a, const EffectSettings& b) {
    return a.flags == b.flags && a.dx == b.dx && a.dy == b.dy && a.interval == b.interval &&
           a.width == b.width && a.height == b.height && a.fileName == b.fileName;
}

TEST(ManifestParserTest, EmptyManifestKeepsTheDialogsStartValues) {
    const Parsed parsed = ParseText("{}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
        EXPECT_EQ(parsed.manifest.fields.*field.member, "") << field.label;
    const std::vector<platform::DWORD> startFlags = {8, 1, 2, 8, 8, 8, 34, 8, 8, 8, 8, 8};
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const EffectSettings& row = parsed.manifest.effects[i];
        EXPECT_TRUE(SameRow(row, EffectSettings{startFlags[i], 1, 0, 100, 5, 5, "(Standard)"}))
            << effects::EffectTable.name[i];
    }
}

TEST(ManifestParserTest, TextsStayAsGivenAndRelativePathsComeFromTheManifestsFolder) {
    const Parsed parsed = ParseText(R"({
        "description": "Gr\u00fcne \u2603 style", "creator": "me",
        "bitmap": "pics/main.bmp", "toolbars": "/abs/tb.bmp", "itemPics": "",
        "menuPics": "m.bmp", "colors": "c.txt", "metrics": "m.txt", "fonts": "f.txt",
        "settings": "s.txt", "largeAvi": "l.avi", "smallAvi": "s.avi"})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const stylefile::StyleFields& f = parsed.manifest.fields;
    EXPECT_EQ(f.description, "Gr\xc3\xbcne \xe2\x98\x83 style");
    EXPECT_EQ(f.creator, "me");
    EXPECT_EQ(f.bitmap, "base/pics/main.bmp");
    EXPECT_EQ(f.toolbars, "/abs/tb.bmp");
    EXPECT_EQ(f.itemPics, "") << "an empty path leaves the component out";
    EXPECT_EQ(f.menuPics, "base/m.bmp");
    EXPECT_EQ(f.colors, "base/c.txt");
    EXPECT_EQ(f.metrics, "base/m.txt");
    EXPECT_EQ(f.fonts, "base/f.txt");
    EXPECT_EQ(f.settings, "base/s.txt");
    EXPECT_EQ(f.largeAvi, "base/l.avi");
    EXPECT_EQ(f.smallAvi, "base/s.avi");
}

struct EffectCase {
    const char* effectJson; // the value of "effects"
    int index;
    EffectSettings expected;
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.effectJson;
}

class EffectOverrideTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectOverrideTest, OverridesOnlyWhatTheManifestNames) {
    const EffectCase& c = GetParam();
    const std::string json = std::string(R"({"effects": )") + c.effectJson + "}";
    const Parsed parsed = ParseText(json.c_str());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const StyleManifest defaults = StyleManifest::Defaults();
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const EffectSettings& expected = i == c.index ? c.expected : defaults.effects[i];
        const EffectSettings& row = parsed.manifest.effects[i];
        EXPECT_TRUE(SameRow(row, expected))
            << effects::EffectTable.name[i] << ": flags " << row.flags << " dx " << row.dx << " dy "
            << row.dy << " interval " << row.interval << " width " << row.width << " height "
            << row.height << " file " << row.fileName;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EffectOverrideTest,
    ::testing::Values(
        // Numbers at the edges of their ranges.
        EffectCase{R"({"ROOM": {"dx": -2147483648, "dy": 2147483647, "flags": 4294967295,
                     "interval": 0, "width": 4294967295, "height": 0}})",
                   ROOM,
                   {4294967295u, -2147483647 - 1, 2147483647, 0, 4294967295u, 0, "(Standard)"}},
        EffectCase{R"({"NETGET": {"file": "pics/net.bmp", "interval": 60}})",
                   NETGET,
                   {1, 1, 0, 60, 5, 5, "base/pics/net.bmp"}},
        // The marker stays the marker; other spellings of it are paths.
        EffectCase{
            R"j({"ROOM": {"file": "(Standard)"}})j", ROOM, {8, 1, 0, 100, 5, 5, "(Standard)"}},
        EffectCase{
            R"j({"ROOM": {"file": "(standard)"}})j", ROOM, {8, 1, 0, 100, 5, 5, "base/(standard)"}},
        EffectCase{R"({"ROOM": {"file": ""}})", ROOM, {8, 1, 0, 100, 5, 5, ""}},
        // The editor's choices, applied to the row's start flags.
        EffectCase{R"({"ROOM": {"style": "Bitmap", "animation": "Scroll"}})",
                   ROOM,
                   {0x10001, 1, 0, 100, 5, 5, "(Standard)"}},
        EffectCase{R"({"NETGET": {"style": "Memory", "trail": true, "singleCycle": true}})",
                   NETGET,
                   {0x35, 1, 0, 100, 5, 5, "(Standard)"}},
        EffectCase{
            R"({"ENDAPP": {"animation": null}})", ENDAPP, {0x20, 1, 0, 100, 5, 5, "(Standard)"}},
        EffectCase{R"({"ENDAPP": {"singleCycle": false, "trail": false, "style": "Pin",
                       "animation": "Zoom"}})",
                   ENDAPP,
                   {0x8, 1, 0, 100, 5, 5, "(Standard)"}}));

struct BadCase {
    const char* json;
    std::vector<const char*> mentions; // what the message must name
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.json;
}

class BadManifestTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadManifestTest, IsRefusedWithAMessageThatNamesTheKey) {
    const BadCase& c = GetParam();
    const Parsed parsed = ParseText(c.json);
    ASSERT_FALSE(parsed.ok) << c.json;
    EXPECT_THAT(parsed.error, StartsWith("style.json"));
    for (const char* mention : c.mentions)
        EXPECT_THAT(parsed.error, HasSubstr(mention)) << c.json;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BadManifestTest,
    ::testing::Values(
        BadCase{"[1, 2]", {"must be a JSON object"}},
        BadCase{R"({"bitmaps": "a.bmp"})", {"unknown key \"bitmaps\""}},
        BadCase{R"({"Bitmap": "a.bmp"})", {"unknown key \"Bitmap\""}},
        BadCase{R"({"bitmap": 1})", {"bitmap: ", "must be a string", "a number"}},
        BadCase{R"({"description": null})", {"description: ", "null"}},
        BadCase{R"({"creator": "a\u0000b"})", {"creator: ", "NUL"}},
        BadCase{R"({"effects": []})", {"effects: ", "must be an object"}},
        BadCase{R"({"effects": {"room": {}}})", {"effects.room: ", "unknown effect"}},
        BadCase{R"({"effects": {"ROOM ": {}}})", {"effects.ROOM : ", "unknown effect"}},
        BadCase{R"({"effects": {"ROOM": 5}})", {"effects.ROOM: ", "must be an object"}},
        BadCase{R"({"effects": {"ROOM": {"size": 1}}})", {"unknown key \"effects.ROOM.size\""}},
        BadCase{R"({"effects": {"ROOM": {"file": null}}})", {"effects.ROOM.file: "}},
        BadCase{R"({"effects": {"ROOM": {"flags": 8, "style": "Pin"}}})",
                {"effects.ROOM.style: ", "\"flags\""}},
        BadCase{R"({"effects": {"TIP": {"trail": true, "flags": 8}}})",
                {"effects.TIP.trail: ", "\"flags\""}},
        BadCase{R"({"effects": {"ROOM": {"style": "pin"}}})", {"effects.ROOM.style: ", "\"pin\""}},
        BadCase{R"({"effects": {"ROOM": {"animation": "Spin"}}})", {"effects.ROOM.animation: "}},
        BadCase{R"({"effects": {"ROOM": {"animation": 1}}})", {"effects.ROOM.animation: "}},
        BadCase{R"({"effects": {"ROOM": {"singleCycle": 1}}})",
                {"effects.ROOM.singleCycle: ", "true or false"}},
        BadCase{R"({"effects": {"ROOM": {"trail": "yes"}}})", {"effects.ROOM.trail: "}}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, BadManifestTest,
    ::testing::Values(BadCase{R"({"effects": {"ROOM": {"dx": 2147483648}}})",
                              {"effects.ROOM.dx: ", "2147483648", "out of range"}},
                      BadCase{R"({"effects": {"ROOM": {"dy": -2147483649}}})",
                              {"effects.ROOM.dy: ", "-2147483649", "out of range"}},
                      BadCase{R"({"effects": {"ROOM": {"flags": 4294967296}}})",
                              {"effects.ROOM.flags: ", "4294967296", "out of range"}},
                      BadCase{R"({"effects": {"ROOM": {"interval": -1}}})",
                              {"effects.ROOM.interval: ", "-1", "out of range"}},
                      BadCase{R"({"effects": {"ROOM": {"width": 1.5}}})",
                              {"effects.ROOM.width: ", "1.5", "not an integer"}},
                      BadCase{R"({"effects": {"ROOM": {"height": 1e300}}})",
                              {"effects.ROOM.height: ", "out of range"}},
                      BadCase{R"({"effects": {"ROOM": {"height": "5"}}})",
                              {"effects.ROOM.height: ", "must be an integer", "a string"}},
                      BadCase{R"({"effects": {"ROOM": {"dx": true}}})",
                              {"effects.ROOM.dx: ", "a boolean"}}));

struct BrokenCase {
    const char* json;
    const char* position; // "line:column" of the fault, as the message gives it
    const char* mention;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.json;
}

class BrokenJsonTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenJsonTest, GivesLineAndColumn) {
    const Parsed parsed = ParseText(GetParam().json);
    ASSERT_FALSE(parsed.ok);
    EXPECT_THAT(parsed.error,
                AllOf(StartsWith(std::string("style.json:") + GetParam().position + ": "),
                      HasSubstr(GetParam().mention)));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BrokenJsonTest,
    ::testing::Values(BrokenCase{"{\"bitmap\": \"a.bmp\",\n \"creator\": \"x}", "2:16",
                                 "malformed JSON"},
                      BrokenCase{"{\n  \"bitmap\": \"a.bmp\",\n}", "3:2", "malformed JSON"},
                      BrokenCase{"", "1:1", "malformed JSON"},
                      BrokenCase{"{} x", "1:4", "malformed JSON"},
                      // Repeated keys, which a JSON reader would otherwise settle silently.
                      BrokenCase{"{\n  \"bitmap\": \"a.bmp\",\n  \"bitmap\": \"b.bmp\"\n}", "3:3",
                                 "\"bitmap\" given twice"},
                      BrokenCase{R"({"effects": {"ROOM": {"dx": 1, "\u0064x": 2}}})", "1:32",
                                 "\"dx\" given twice"}));

TEST(ManifestParserTest, EqualKeysInDifferentObjectsAreNoRepeat) {
    const Parsed parsed = ParseText(
        R"({"effects": {"ROOM": {"dx": 3, "file": "x\"dx\":"}, "TIP": {"dx": 4}}, "creator": "dx"})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.manifest.effects[ROOM].dx, 3);
    EXPECT_EQ(parsed.manifest.effects[7].dx, 4);
}

TEST(ManifestParserTest, ReadFileTakesPathsFromTheManifestsFolderAndNamesUnreadableFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("style.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"bitmap": "main.bmp", "effects": {"ROOM": {"file": "room.bmp"}}})");
    file.close();

    StyleManifest manifest = StyleManifest::Defaults();
    std::string error;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    ASSERT_TRUE(ManifestParser::ReadFile(folder + "/style.json", manifest, error)) << error;
    EXPECT_EQ(manifest.fields.bitmap, folder + "/main.bmp");
    EXPECT_EQ(manifest.effects[ROOM].fileName, folder + "/room.bmp");

    const struct {
        std::string path;
        const char* reason;
    } unreadable[] = {{folder + "/missing.json", "No such file"}, {folder, "folder"}};
    for (const auto& c : unreadable) {
        EXPECT_FALSE(ManifestParser::ReadFile(c.path, manifest, error));
        EXPECT_THAT(error, AllOf(StartsWith(c.path + ": "), HasSubstr(c.reason)));
    }
}

TEST(ManifestParserTest, ApplyToEffectTableSetsEveryRow) {
    Parsed parsed = ParseText(R"({"effects": {"TRAVEL": {"file": "t.bmp", "dy": -7}}})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    effects::EffectSetFileName(3, "left over from before");
    parsed.manifest.ApplyToEffectTable();
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const EffectSettings& row = parsed.manifest.effects[i];
        EXPECT_STREQ(effects::EffectTable.fileName[i], row.fileName.c_str());
        EXPECT_EQ(effects::EffectTable.dy[i], row.dy);
        EXPECT_EQ(effects::EffectTable.flags[i], row.flags);
    }
    EXPECT_STREQ(effects::EffectTable.fileName[11], "base/t.bmp");
    EXPECT_EQ(effects::EffectTable.dy[11], -7);
    EXPECT_STREQ(effects::EffectTable.fileName[3], "(Standard)");
    effects::EffectTableRestoreDefaults();
}

} // namespace
} // namespace tools

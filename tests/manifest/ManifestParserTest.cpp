/*
 * Checks how ManifestParser turns JSON text into a StyleManifest, and what it reports when the
 * text is broken, wrong or only partly known. Every test but the ReadFile one goes through
 * ParseText, which parses over the default manifest and hands back the verdict, the error, the
 * manifest and the warnings together. The larger groups are tables of JSON with the expected
 * result, run through one parameterized test each, so a new case is usually just a new table row.
 * Messages are compared down to line, column and key path. The test that fills the global
 * effects::EffectTable restores it at its end.
 */
#include "manifest/ManifestParser.h"

#include "TempFolder.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

namespace manifest {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Row numbers in the effect arrays, in the order in which the unknown-effect warning lists the
// names. Counting on in that list, the bare 3, 7 and 11 used further down are QMARK, TIP and
// TRAVEL. If the rows were reordered, these constants and those bare numbers would have to change
// together.
constexpr int ROOM = 0;
constexpr int NETGET = 1;
constexpr int ENDAPP = 6;

// Owns copies of what the parser reported, so a test can still look at them after the parser
// inside ParseText is gone.
struct Parsed {
    bool ok;
    std::string error;
    StyleManifest manifest;
    std::vector<std::string> warnings;
};

// Parses over StyleManifest::Defaults(), so whatever the JSON leaves out shows up as a default in
// the result. The text goes in as a view, and relative paths in it come back with baseDir and a
// '/' in front: "m.bmp" becomes "base/m.bmp".
Parsed ParseText(std::string_view json, const std::string& baseDir = "base") {
    Parsed parsed{false, {}, StyleManifest::Defaults(), {}};
    // The first argument is the name that opens the messages, as in "style.json:1:14: colors:
    // ...". The expected texts in all the tables below depend on it.
    ManifestParser parser("style.json", baseDir);
    parsed.ok = parser.Parse(json, parsed.manifest);
    parsed.error = parser.error();
    parsed.warnings = parser.warnings();
    return parsed;
}

// Compares the numbers and the file name exactly, so "base/(standard)" and "(Standard)" make
// different rows. It yields a plain bool; a caller that wants to show which column differs has to
// print the row itself.
bool SameRow(const EffectSettings& a, const EffectSettings& b) {
    return a.flags == b.flags && a.dx == b.dx && a.dy == b.dy && a.interval == b.interval &&
           a.width == b.width && a.height == b.height && a.fileName == b.fileName;
}

TEST(ManifestParserTest, EmptyManifestKeepsTheDialogsStartValues) {
    const Parsed parsed = ParseText("{}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
        EXPECT_EQ(parsed.manifest.fields.*field.member, "") << field.label;
    // One start value for each effect row, in row order: NETGET has 1, PROBLEM 2, ENDAPP 34 and
    // the other rows 8. The override cases below build on these numbers, so a changed default has
    // to be changed there too.
    const std::vector<platform::DWORD> startFlags = {8, 1, 2, 8, 8, 8, 34, 8, 8, 8, 8, 8};
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const EffectSettings& row = parsed.manifest.effects[i];
        // The braces fill the row in the order flags, dx, dy, interval, width, height, file name.
        // The expected rows of EffectCase use the same order.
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

    // Tessaly stores relative paths with '/' on every system; a '\\' written
    // by hand on Windows is a character of the file's name here.
    const Parsed byHand = ParseText(R"({"colors": "pics\\c.txt"})");
    ASSERT_TRUE(byHand.ok) << byHand.error;
    // The raw string passes both backslashes on to the JSON reader, which takes them as one
    // escaped backslash. The expected literal is an ordinary one, so its two backslashes also
    // stand for a single character.
    EXPECT_EQ(byHand.manifest.fields.colors, "base/pics\\c.txt");
}

struct EffectCase {
    const char* effectJson; // the value of "effects"
    // The one row that may differ from the defaults; the test holds all the other rows to
    // StyleManifest::Defaults().
    int index;
    EffectSettings expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EffectCase. Without it a failing case would be printed as the raw bytes of the struct instead of
// its JSON.
void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.effectJson;
}

class EffectOverrideTest : public ::testing::TestWithParam<EffectCase> {};

// Goes through all the rows and not just the named one, so an override that lands in a
// neighbouring row or touches a second one fails as well.
TEST_P(EffectOverrideTest, OverridesOnlyWhatTheManifestNames) {
    const EffectCase& c = GetParam();
    const std::string json = std::string(R"({"effects": )") + c.effectJson + "}";
    const Parsed parsed = ParseText(json.c_str());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const StyleManifest defaults = StyleManifest::Defaults();
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const EffectSettings& expected = i == c.index ? c.expected : defaults.effects[i];
        const EffectSettings& row = parsed.manifest.effects[i];
        // SameRow tells only that something differs, so the message spells out every column of the
        // row that was found.
        EXPECT_TRUE(SameRow(row, expected))
            << effects::EffectTable.name[i] << ": flags " << row.flags << " dx " << row.dx << " dy "
            << row.dy << " interval " << row.interval << " width " << row.width << " height "
            << row.height << " file " << row.fileName;
    }
}

// The flags are worked out from each row's start value. ROOM starts at 8, and Bitmap with Scroll
// turns that into 0x10001, so the 8 is replaced and not added to. ENDAPP starts at 34, which is
// 0x22; a null animation takes out the 2 and leaves 0x20. Cases with "(Standard)" in the JSON need
// the R"j( delimiter, because the )" inside them would end a plain raw string. The lowest int is
// written as -2147483647 - 1, since the literal 2147483648 does not fit an int.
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

// A manifest that is sound JSON but breaks a rule of the format. Each entry of mentions is looked
// for on its own, so their order does not matter and the wording between them may change freely.
struct BadCase {
    const char* json;
    std::vector<const char*> mentions; // what the message must name
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.json;
}

class BadManifestTest : public ::testing::TestWithParam<BadCase> {};

// Only the file name is required at the start of every message. A case that also cares about the
// position puts it into its mentions, as "style.json:1:14: colors: " does.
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
        BadCase{R"({"bitmap": 1})", {"bitmap: ", "must be a string", "a number"}},
        BadCase{R"({"description": null})", {"description: ", "null"}},
        BadCase{R"({"creator": "a\u0000b"})", {"creator: ", "NUL"}},
        BadCase{R"({"effects": []})", {"effects: ", "must be an object"}},
        BadCase{R"({"effects": {"ROOM": 5}})", {"effects.ROOM: ", "must be an object"}},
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
        BadCase{R"({"effects": {"ROOM": {"trail": "yes"}}})", {"effects.ROOM.trail: "}},
        BadCase{R"({"$schema": 3})", {"$schema: ", "must be a string"}},
        // A path with half a surrogate pair would name another file.
        BadCase{R"({"colors": "c\ud800.txt"})", {"style.json:1:14: colors: ", "lone surrogate"}},
        BadCase{R"({"effects": {"ROOM": {"file": "\udc00"}}})",
                {"effects.ROOM.file: ", "lone surrogate"}}));

// The object form of a component: a "source" path and conversion options.
INSTANTIATE_TEST_SUITE_P(
    Sources, BadManifestTest,
    ::testing::Values(
        BadCase{R"({"bitmap": {"rgb": "565"}})", {"style.json:1:12: bitmap: ", "\"source\""}},
        BadCase{R"({"bitmap": {"source": ""}})", {"bitmap.source: ", "must not be empty"}},
        BadCase{R"({"bitmap": {"source": 5}})", {"bitmap.source: ", "must be a string"}},
        BadCase{R"({"bitmap": {"source": "a", "rgb": "556"}})",
                {"bitmap.rgb: ", "\"555\" or \"565\"", "\"556\""}},
        BadCase{R"({"bitmap": {"source": "a", "rgb": 565}})", {"bitmap.rgb: ", "a number"}},
        BadCase{R"({"toolbars": {"source": "a", "fit": "stretch"}})",
                {"toolbars.fit: ", "\"crop\" or \"pad\""}},
        BadCase{R"({"bitmap": {"source": "a", "dither": "yes"}})",
                {"bitmap.dither: ", "true or false"}},
        BadCase{R"({"bitmap": {"source": "a", "matte": "#FFFFFF"}})",
                {"bitmap.matte: ", "RRGGBB", "\"#FFFFFF\""}},
        BadCase{R"({"bitmap": {"source": "a", "matte": "FFFFF"}})", {"bitmap.matte: "}},
        BadCase{R"({"menuPics": {"source": "a", "threshold": 256}})",
                {"menuPics.threshold: ", "out of range (0 to 255)"}},
        BadCase{R"({"menuPics": {"source": "a", "threshold": 0.5}})",
                {"menuPics.threshold: ", "not an integer"}},
        // Texts take no object form.
        BadCase{R"({"creator": {"source": "a"}})",
                {"creator: ", "must be a string, not an object"}}));

// The whole numbers sit one step outside their range: 2147483648 is one above the largest int,
// 4294967296 one above the largest 32-bit unsigned value, and -1 one below zero. A fraction and a
// size problem get different messages, so 1.5 is "not an integer" while 1e300, a whole number far
// too large, is "out of range".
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
    // Both numbers count from 1. An unexpected end is placed one past the last character.
    const char* position; // "line:column" of the fault, as the message gives it
    const char* mention;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.json;
}

class BrokenJsonTest : public ::testing::TestWithParam<BrokenCase> {};

// The ": " after the position makes the column exact; without it an expected "3:1" would also
// accept a message for 3:15.
TEST_P(BrokenJsonTest, GivesLineAndColumn) {
    const Parsed parsed = ParseText(GetParam().json);
    ASSERT_FALSE(parsed.ok);
    EXPECT_THAT(parsed.error,
                AllOf(StartsWith(std::string("style.json:") + GetParam().position + ": "),
                      HasSubstr(GetParam().mention)));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BrokenJsonTest,
    ::testing::Values(
        BrokenCase{"{\"bitmap\": \"a.bmp\",\n \"creator\": \"x}", "2:16", "malformed JSON"},
        BrokenCase{"{\n  \"bitmap\": \"a.bmp\",\n}", "3:1", "malformed JSON"},
        BrokenCase{"", "1:1", "malformed JSON"}, BrokenCase{"{} x", "1:4", "malformed JSON"},
        // Repeated keys, which a JSON reader would otherwise settle silently.
        BrokenCase{"{\n  \"bitmap\": \"a.bmp\",\n  \"bitmap\": \"b.bmp\"\n}", "3:3",
                   "\"bitmap\" given twice"},
        BrokenCase{R"({"effects": {"ROOM": {"dx": 1, "\u0064x": 2}}})", "1:32",
                   "\"dx\" given twice"},
        BrokenCase{"{\"a\": [1, 2}", "1:12", "malformed JSON"},
        BrokenCase{"{\"a\": 1e999}", "1:7", "malformed JSON"},
        // Every other fault is told at its value or key.
        BrokenCase{"{\n  \"effects\": {\n    \"ROOM\": {\"dx\": 2147483648}\n  }\n}", "3:20",
                   "effects.ROOM.dx: 2147483648 is out of range"},
        BrokenCase{"{\n\t\"effects\": {\"TIP\": {\"flags\": 8,\n\t\t\"trail\": true}}}", "3:3",
                   "effects.TIP.trail: cannot be given together"},
        BrokenCase{"[\n]", "1:1", "must be a JSON object"}));

// The JSON of every case must contain "creator": "kept", because the test reads that value back to
// see that the rest of the manifest was applied.
struct UnknownCase {
    const char* json;
    std::vector<std::string> warnings;
};

void PrintTo(const UnknownCase& c, std::ostream* os) {
    *os << c.json;
}

class UnknownKeyTest : public ::testing::TestWithParam<UnknownCase> {};

// What a newer version may write is skipped with a warning at its place,
// and what the manifest says besides still applies.
TEST_P(UnknownKeyTest, IsWarnedAboutAndSkipped) {
    const UnknownCase& c = GetParam();
    const Parsed parsed = ParseText(c.json);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Compares the whole list, so an extra, missing or reordered warning fails too. The case with
    // "$schema" expects an empty list: that key is known and passes without a warning.
    EXPECT_EQ(parsed.warnings, c.warnings);
    EXPECT_EQ(parsed.manifest.fields.creator, "kept");
}

// Positions point at the opening quote of the unknown key. In the third case "bitmaps" starts at
// column 2 and "Bitmap" at 22, and "creator" follows them, so reading must go on after a skipped
// key. Key and effect names are matched with their case, which is why "Bitmap" and "room" are
// unknown.
INSTANTIATE_TEST_SUITE_P(
    Keys, UnknownKeyTest,
    ::testing::Values(
        UnknownCase{R"({"creator": "kept", "$schema": "manifest.schema.json"})", {}},
        UnknownCase{"{\"creator\": \"kept\",\n  \"future\": {\"x\": [1]}}",
                    {"style.json:2:3: unknown key \"future\", ignored"}},
        UnknownCase{R"({"bitmaps": "a.bmp", "Bitmap": 1, "creator": "kept"})",
                    {"style.json:1:2: unknown key \"bitmaps\", ignored",
                     "style.json:1:22: unknown key \"Bitmap\", ignored"}},
        UnknownCase{R"({"creator": "kept", "effects": {"room": {}, "ROOM": {"size": 1}}})",
                    {"style.json:1:33: effects.room: unknown effect (the names are ROOM, NETGET, "
                     "PROBLEM, QMARK, WARN, LOGIN, ENDAPP, TIP, MENTAL, PSERVICE, WIZARD, TRAVEL, "
                     "in capitals), ignored",
                     "style.json:1:54: unknown key \"effects.ROOM.size\", ignored"}},
        UnknownCase{R"({"creator": "kept", "bitmap": {"source": "a.png", "scale": 2}})",
                    {"style.json:1:51: unknown key \"bitmap.scale\", ignored"}},
        // A control character in a key is shown escaped.
        UnknownCase{R"({"creator": "kept", "a\u0000b\u001b[2J": 1})",
                    {"style.json:1:21: unknown key \"a\\u0000b\\u001b[2J\", ignored"}}));

TEST(ManifestParserTest, AComponentObjectGivesItsSourceAndOptions) {
    const Parsed parsed = ParseText(R"({
        "bitmap": {"source": "art/main.png", "rgb": "565", "fit": "pad", "dither": true,
                   "matte": "1a2B3c", "threshold": 128},
        "toolbars": {"source": "/abs/tb.gif"},
        "menuPics": "m.bmp"})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.warnings.empty());
    const StyleManifest& m = parsed.manifest;
    const auto& rows = stylefile::kStyleComponents;
    const ComponentSource bitmap = m.SourceOf(*stylefile::FindComponentByManifestKey("bitmap"));
    EXPECT_EQ(bitmap.path, "base/art/main.png");
    EXPECT_EQ(m.fields.bitmap, "base/art/main.png") << "the compile takes the source's path";
    EXPECT_EQ(bitmap.options.rgb, RgbLayout::Rgb565);
    EXPECT_EQ(bitmap.options.fit, FitMode::Pad);
    EXPECT_EQ(bitmap.options.dither, true);
    // The six digits are read as one hexadecimal number in the order RRGGBB, and upper and lower
    // case may be mixed.
    EXPECT_EQ(bitmap.options.matte, 0x1A2B3Cu);
    EXPECT_EQ(bitmap.options.threshold, 128u);
    const ComponentSource toolbars = m.SourceOf(*stylefile::FindComponentByManifestKey("toolbars"));
    // An object with nothing but a source equals a path with empty options, so it means the same
    // as giving the path as a plain string.
    EXPECT_EQ(toolbars, (ComponentSource{"/abs/tb.gif", {}}));
    for (const stylefile::StyleComponent& row : rows) {
        // The conversions stand in an array of their own beside the fields, found through
        // ComponentIndex. Only the bitmap entry may be filled; the options of one component must
        // not spill over to another.
        const bool plain = m.conversions[ComponentIndex(row)].Empty();
        EXPECT_EQ(plain, std::string(row.manifestKey) != "bitmap") << row.label;
    }
}

TEST(ManifestParserTest, AnEffectPictureObjectGivesItsSourceAndOptions) {
    const Parsed parsed = ParseText(R"({"effects": {
        "ROOM": {"file": {"source": "pics/room.png", "threshold": 100, "fit": "crop"}},
        "TIP": {"file": "tip.bmp"}}})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const ComponentSource room = parsed.manifest.SourceOfEffect(ROOM);
    EXPECT_EQ(room.path, "base/pics/room.png");
    EXPECT_EQ(room.options.threshold, 100u);
    EXPECT_EQ(room.options.fit, FitMode::Crop);
    EXPECT_EQ(parsed.manifest.effects[ROOM].fileName, "base/pics/room.png");
    // Row 7 is TIP, whose picture was given as a plain string; SourceOfEffect gives it in the same
    // form, with empty options.
    EXPECT_EQ(parsed.manifest.SourceOfEffect(7), (ComponentSource{"base/tip.bmp", {}}));

    // As a plain string "(Standard)" is the marker for the built-in choice, but as the source of
    // an object it is refused, and the error names the inner key "source". The raw string needs
    // the j delimiter again because of the )" in the marker.
    const Parsed standard =
        ParseText(R"j({"effects": {"ROOM": {"file": {"source": "(Standard)", "dither": true}}}})j");
    EXPECT_FALSE(standard.ok);
    EXPECT_THAT(standard.error, HasSubstr("effects.ROOM.file.source: "));
    const Parsed unknown =
        ParseText(R"({"effects": {"ROOM": {"file": {"source": "r.png", "scale": 2}}}})");
    ASSERT_TRUE(unknown.ok) << unknown.error;
    EXPECT_EQ(unknown.warnings,
              std::vector<std::string>{
                  "style.json:1:51: unknown key \"effects.ROOM.file.scale\", ignored"});
}

// Texts and paths differ here: a description with half a surrogate pair is still read, while a
// path with one is refused in the cases above.
TEST(ManifestParserTest, LoneSurrogatesInTextsBecomeACharacterTheStyleCannotStore) {
    const Parsed parsed =
        ParseText(R"({"description": "\ud800x\udc00", "creator": "\ud83d\ude00 \"\\ud800\""})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // U+FFFD, which Windows-1252 cannot hold: the compile warns as for any such
    // character. A pair stays one character; an escaped backslash is no escape.
    EXPECT_EQ(parsed.manifest.fields.description, "\xef\xbf\xbdx\xef\xbf\xbd");
    // The pair d83d de00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in
    // UTF-8. Behind it the text must keep a backslash and the letters ud800 as they are.
    EXPECT_EQ(parsed.manifest.fields.creator, "\xf0\x9f\x98\x80 \"\\ud800\"");
}

TEST(ManifestParserTest, EqualKeysInDifferentObjectsAreNoRepeat) {
    // Besides the two real "dx" keys in different objects, the text "dx": stands inside a file
    // name and "dx" is the value of "creator". A check for repeats that looked at the text without
    // regard to strings and nesting would refuse this manifest.
    const Parsed parsed = ParseText(
        R"({"effects": {"ROOM": {"dx": 3, "file": "x\"dx\":"}, "TIP": {"dx": 4}}, "creator": "dx"})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.manifest.effects[ROOM].dx, 3);
    EXPECT_EQ(parsed.manifest.effects[7].dx, 4);
}

TEST(ManifestParserTest, ReadFileTakesPathsFromTheManifestsFolderAndNamesUnreadableFiles) {
    const TempFolder dir;
    const std::string folder = dir.Path();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ReadFile opens the file.
    std::ofstream(folder + "/style.json")
        << R"({"bitmap": "main.bmp", "effects": {"ROOM": {"file": "room.bmp"}}})";

    StyleManifest manifest = StyleManifest::Defaults();
    std::string error;
    ASSERT_TRUE(ManifestParser::ReadFile(folder + "/style.json", manifest, error)) << error;
    EXPECT_EQ(manifest.fields.bitmap, folder + "/main.bmp");
    EXPECT_EQ(manifest.effects[ROOM].fileName, folder + "/room.bmp");

    const struct {
        std::string path;
        const char* reason;
    } unreadable[] = {{folder + "/missing.json", "No such file"}, {folder, "folder"}};
    // The same error string is used for each call and must start with the path of that call, so
    // ReadFile has to replace an old message and not append to it.
    for (const auto& c : unreadable) {
        EXPECT_FALSE(ManifestParser::ReadFile(c.path, manifest, error));
        EXPECT_THAT(error, AllOf(StartsWith(c.path + ": "), HasSubstr(c.reason)));
    }
}

TEST(ManifestParserTest, ApplyToEffectTableSetsEveryRow) {
    Parsed parsed = ParseText(R"({"effects": {"TRAVEL": {"file": "t.bmp", "dy": -7}}})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Row 3 is not named in the manifest. The leftover has to give way to "(Standard)", which
    // shows that ApplyToEffectTable writes the default rows as well and not only the overridden
    // ones.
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
    // The table is global and outlives this test, so later tests in the same process would see
    // these rows. The checks after the change are EXPECTs, which do not return early, so this line
    // is reached even when one of them fails.
    effects::EffectTableRestoreDefaults();
}

} // namespace
} // namespace manifest

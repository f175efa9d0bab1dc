// The manifest writer: what it writes reads back into the same manifest,
// paths are stored from the manifest's folder where they lie under it, a new
// manifest says the flags in words, and a manifest that was read keeps its
// own form when it is written again: only the changed values change.
#include "manifest/ManifestWriter.h"

#include "TempFolder.h"
#include "manifest/ManifestFile.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <vector>

namespace manifest {
namespace {

using ::testing::HasSubstr;

// Positions of five effects in StyleManifest::effects and effectConversions. The expected texts
// below name the same rows by key, so changing the order of the effects breaks both the edits and
// the comparisons.
constexpr int ROOM = 0;
constexpr int NETGET = 1;
constexpr int WARN = 4;
constexpr int ENDAPP = 6;
constexpr int TIP = 7;

// Gives the index of a component's entry in StyleManifest::conversions. The result of the lookup
// is dereferenced unchecked, so `key` must be one that the component table holds.
std::size_t Row(const char* key) {
    return ComponentIndex(*stylefile::FindComponentByManifestKey(key));
}

// Reads `json` over the start values, as the batch compiler does, with the
// manifest standing in `baseDir`.
StyleManifest ReadBack(const std::string& json, const std::string& baseDir,
                       std::vector<std::string>* warnings = nullptr) {
    // The parser only overwrites what the text names. Values that the writer leaves out because
    // they were not changed have to come from these start values, or the comparison with the
    // written manifest would fail.
    StyleManifest manifest = StyleManifest::Defaults();
    ManifestParser parser("written.json", baseDir);
    // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one. After a failed parse the caller still gets
    // the manifest as far as it was filled.
    EXPECT_TRUE(parser.Parse(json, manifest)) << parser.error() << "\n" << json;
    if (warnings != nullptr)
        *warnings = parser.warnings();
    return manifest;
}

// Parses `json` as an original to write over. The document's `read` member is the manifest as
// parsed; tests copy it, edit the copy and hand the document to the writer as options.original.
ManifestDocument DocumentOf(const std::string& json, const std::string& baseDir) {
    StyleManifest manifest = StyleManifest::Defaults();
    ManifestParser parser("original.json", baseDir);
    EXPECT_TRUE(parser.Parse(json, manifest)) << parser.error();
    return parser.Document();
}

// A manifest with every kind of value changed: texts with characters beyond
// ASCII, paths inside and outside the project folder, a component with
// conversion options, and three effects.
StyleManifest Edited(const std::string& project) {
    StyleManifest manifest = StyleManifest::Defaults();
    stylefile::StyleFields& f = manifest.fields;
    f.description = "Gr\xc3\xbcne \xe2\x98\x83 style";
    f.creator = "Ann \"quoted\"";
    f.bitmap = project + "/pics/main.png";
    manifest.conversions[Row("bitmap")].rgb = RgbLayout::Rgb565;
    // The leading zeros matter: the colour has to come out as the six digits "00FF80", not as
    // "FF80".
    manifest.conversions[Row("bitmap")].matte = 0x00FF80;
    f.colors = project + "/colors.txt";
    // Lies outside the project folder, so it has to stay absolute when it is stored.
    f.fonts = "/elsewhere/fonts.txt";
    manifest.effects[NETGET].fileName = project + "/netget.bmp";
    manifest.effects[ROOM].fileName = project + "/room.png";
    // An option on an effect's picture turns its "file" value from a plain string into an object
    // with "source" and "threshold". NETGET has no option and so keeps the plain string.
    manifest.effectConversions[ROOM].threshold = 64;
    manifest.effects[NETGET].dx = -3;
    manifest.effects[WARN].interval = 250;
    // These flags can be said in words: they are written as the style "Bitmap" and the animation
    // "Scroll".
    manifest.effects[TIP].flags = 0x10001;
    // Above 2147483647, the largest signed 32-bit number. A writer or parser that went through a
    // signed int would turn it into -294967296.
    manifest.effects[TIP].height = 4000000000u;
    return manifest;
}

TEST(ManifestWriterTest, WhatIsWrittenReadsBackTheSame) {
    const std::string project = "/home/ann/harbour";
    StyleManifest manifest = Edited(project);
    manifest.effects[ROOM].flags = 0xFFFFFFFFu; // no words say this
    // With allEffects off, unchanged effects are missing from the text and come back through the
    // start values in ReadBack; with it on, they stand in the text themselves. Both ways must lead
    // to an equal manifest.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all effects" : "changed effects");
        ManifestWriteOptions options;
        options.baseDir = project;
        options.allEffects = all;
        const std::string json = WriteManifest(manifest, options);
        std::vector<std::string> warnings;
        EXPECT_TRUE(ReadBack(json, project, &warnings) == manifest) << json;
        EXPECT_TRUE(warnings.empty());
        // A manifest written without an original ends with a line break. One written over an
        // original keeps that text's own ending, as the CRLF case further down shows.
        EXPECT_TRUE(json.ends_with("}\n"));
    }
}

// The folder is compared by whole path parts after the path is normalised. "/home/ann/harbourside"
// begins with the characters of "/home/ann/harbour", but a plain prefix test would wrongly store
// "side/main.bmp" for it. "./x/.." drops out before the comparison, and an empty path stays empty
// instead of becoming the folder itself.
TEST(ManifestWriterTest, PathsUnderTheFolderAreStoredRelative) {
    const std::string base = "/home/ann/harbour";
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/harbour/pics/main.bmp", "pics/main.bmp"},
        {"/home/ann/harbour/main.bmp", "main.bmp"},
        {"/home/ann/harbour/./x/../main.bmp", "main.bmp"},
        {"/home/ann/harbourside/main.bmp", "/home/ann/harbourside/main.bmp"},
        {"/home/ann/other.bmp", "/home/ann/other.bmp"},
        {"/elsewhere/a b.bmp", "/elsewhere/a b.bmp"},
        {"/home/ann/harbour/pics\\main.bmp", "pics\\main.bmp"}, // '\\' is part of a name
        {"", ""},
    };
    for (const auto& [path, stored] : cases) {
        EXPECT_EQ(StoredPath(path, base), stored) << path;
        // A slash at the end of the folder must make no difference to the result.
        EXPECT_EQ(StoredPath(path, base + "/"), stored) << path;
    }
    // A path relative to the current folder names a file there.
    EXPECT_EQ(StoredPath("rel.bmp", base), (std::filesystem::current_path() / "rel.bmp").string());
    // Without a base folder there is nothing to be relative to, so an absolute path is stored
    // unchanged.
    EXPECT_EQ(StoredPath("/abs/a.bmp", ""), "/abs/a.bmp");
}

// A new manifest: every component key in the table's order, the changed
// effects with the changed columns, and flags in the editor's words.
TEST(ManifestWriterTest, ANewManifestIsWrittenInWords) {
    ManifestWriteOptions options;
    options.baseDir = "/p";
    StyleManifest manifest = Edited("/p");
    manifest.effects[ENDAPP].flags = 0x1234567; // bits no choice sets
    // The effects come in row order, not in the order Edited changes them, and each holds just its
    // changed columns: WARN has "interval" alone. Flags are split into words where the words say
    // them fully, as for TIP; otherwise the whole value is written as a decimal number, here
    // 0x1234567 as 19088743. Components without a path are still listed, with an empty string.
    EXPECT_EQ(WriteManifest(manifest, options), R"({
    "description": "Grüne ☃ style",
    "creator": "Ann \"quoted\"",
    "bitmap": {"source": "pics/main.png", "rgb": "565", "matte": "00FF80"},
    "toolbars": "",
    "largeAvi": "",
    "smallAvi": "",
    "itemPics": "",
    "menuPics": "",
    "colors": "colors.txt",
    "metrics": "",
    "fonts": "/elsewhere/fonts.txt",
    "settings": "",
    "effects": {
        "ROOM": {
            "file": {"source": "room.png", "threshold": 64}
        },
        "NETGET": {
            "file": "netget.bmp",
            "dx": -3
        },
        "WARN": {
            "interval": 250
        },
        "ENDAPP": {
            "flags": 19088743
        },
        "TIP": {
            "style": "Bitmap",
            "animation": "Scroll",
            "height": 4000000000
        }
    }
}
)");

    options.allEffects = true;
    // With unchanged values and allEffects on, each column has to appear even though it equals its
    // start value. ENDAPP shows a choice written as false ("trail") as well as one written as true
    // ("singleCycle").
    const std::string all = WriteManifest(StyleManifest::Defaults(), options);
    EXPECT_THAT(all, HasSubstr(R"j(
        "ENDAPP": {
            "file": "(Standard)",
            "style": "Pin",
            "animation": "Flip",
            "singleCycle": true,
            "trail": false,
            "dx": 1,
            "dy": 0,
            "interval": 100,
            "width": 5,
            "height": 5
        },)j"));
    // The text written for the defaults must also parse to the defaults, so no word or number in
    // it may shift a value.
    EXPECT_TRUE(ReadBack(all, "/p") == StyleManifest::Defaults());
}

// The lines of `a` and `b` that differ, as "-old" and "+new"; both must
// have as many lines.
std::vector<std::string> ChangedLines(const std::string& a, const std::string& b) {
    // Lines are compared by position, with no attempt to line the texts up again. One inserted
    // line would make the lines after it count as changed too, which is why added lines are tested
    // against a whole expected text instead.
    std::istringstream left(a);
    std::istringstream right(b);
    std::vector<std::string> changed;
    std::string l;
    std::string r;
    while (true) {
        // Both sides are read before either result is looked at, so the two texts advance together
        // and the loop runs until the longer one ends.
        const bool moreLeft = bool(std::getline(left, l));
        const bool moreRight = bool(std::getline(right, r));
        if (!moreLeft && !moreRight)
            break;
        // The two flags have to be compared as well as the strings: a getline that fails at the
        // end can leave the previous line in its string, and an ended text would also look equal
        // to an empty line.
        if (moreLeft != moreRight || l != r) {
            changed.push_back("-" + (moreLeft ? l : std::string("<none>")));
            changed.push_back("+" + (moreRight ? r : std::string("<none>")));
        }
    }
    return changed;
}

// A manifest as a person writes it: two spaces, a one-line effect object,
// words for the flags, an unknown key and a schema.
constexpr char kHandWritten[] = R"({
  "$schema": "/usr/share/tessaly/manifest.schema.json",
  "creator": "Ann",
  "description": "Harbour",
  "bitmap": "pics/main.bmp",
  "colors" : "colors.txt",
  "toolbars": {"source": "art/tb.png", "fit": "pad"},
  "formatVersion": 3,
  "effects": {
    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16 },
    "WARN": {
      "interval": 250,
      "trail": true
    },
    "SPARKLE": {"dx": 4}
  }
}
)";

// One edit of kHandWritten and the differing lines it should cause. The edit is a plain function
// pointer, so the lambdas cannot capture anything and have to work from the manifest they are
// given.
struct EditCase {
    const char* what;
    void (*edit)(StyleManifest&);
    std::vector<std::string> changed; // the lines that differ, "-old", "+new"
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to
// stand in the namespace of EditCase. Without it, test names and failures would show the raw bytes
// of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.what;
}

class KeptFormTest : public ::testing::TestWithParam<EditCase> {};

// Checks the saved file in two ways: by its lines, so that spacing, key order and unknown keys are
// seen to stay, and by parsing it again, so that the changed line is seen to mean the edited
// value.
TEST_P(KeptFormTest, OnlyTheChangedValueChanges) {
    const TempFolder dir;
    const std::string path = dir.File("style.json");
    WriteText(path, kHandWritten);
    // As the dialog's project does: read, change a value, write.
    ManifestFile file;
    StyleManifest manifest;
    std::string error;
    ASSERT_TRUE(file.Read(path, manifest, error)) << error;
    GetParam().edit(manifest);
    // Unlike the tests that call WriteManifest, this passes no original document, so ManifestFile
    // itself has to see to it that the form of the file is kept.
    ASSERT_TRUE(file.Write(path, manifest, error)) << error;
    const std::string written = ReadText(path);
    EXPECT_EQ(ChangedLines(kHandWritten, written), GetParam().changed) << written;
    std::vector<std::string> warnings;
    EXPECT_TRUE(ReadBack(written, dir.Path(), &warnings) == manifest) << written;
    // One warning for each of the two unknown keys. "$schema" is accepted without one, and a third
    // warning would mean that the writer had added something the parser does not know.
    EXPECT_EQ(warnings.size(), 2u) << "formatVersion and SPARKLE stay, unknown as before";

    // Saved again unchanged, the file stays as it is.
    ASSERT_TRUE(file.Write(path, manifest, error)) << error;
    EXPECT_EQ(ReadText(path), written);
}

// The TIP cases show when words give way to a number. Setting EFFECT_TRAIL adds "trail": true
// behind the members already there, but 0x40000 has no words, so "style" and "animation" are both
// replaced by one "flags": 262144. The WARN case shows that a key the object already has is kept
// and rewritten even when its value is back at the start value of 100.
INSTANTIATE_TEST_SUITE_P(
    Edits, KeptFormTest,
    ::testing::Values(
        EditCase{"a text",
                 [](StyleManifest& m) { m.fields.description = "Harbour at night"; },
                 {"-  \"description\": \"Harbour\",", "+  \"description\": \"Harbour at night\","}},
        EditCase{"a number in a one-line object",
                 [](StyleManifest& m) { m.effects[TIP].width = 24; },
                 {R"(-    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16 },)",
                  R"(+    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 24 },)"}},
        EditCase{"a style that words say",
                 [](StyleManifest& m) {
                     // Replaces the style within the flags and leaves the animation bits alone, so
                     // "Bitmap" becomes "Memory" while "Scroll" stays on the line.
                     m.effects[TIP].flags = effects::EffectApplyChoice(
                         m.effects[TIP].flags, effects::EffectChoice::Memory);
                 },
                 {R"(-    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16 },)",
                  R"(+    "TIP": { "style": "Memory", "animation": "Scroll", "width": 16 },)"}},
        EditCase{
            "a choice the object did not give",
            [](StyleManifest& m) { m.effects[TIP].flags |= effects::EFFECT_TRAIL; },
            {R"(-    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16 },)",
             R"(+    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16, "trail": true },)"}},
        EditCase{"flags no word says",
                 [](StyleManifest& m) { m.effects[TIP].flags = 0x40000; },
                 {R"(-    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16 },)",
                  R"(+    "TIP": { "flags": 262144, "width": 16 },)"}},
        EditCase{"a number at its start value again",
                 [](StyleManifest& m) { m.effects[WARN].interval = 100; },
                 {R"(-      "interval": 250,)", R"(+      "interval": 100,)"}},
        EditCase{"a relative path",
                 [](StyleManifest& m) {
                     // The parser has made the path absolute in the test's temporary folder, whose
                     // name is not known when the cases are set up. The edit therefore takes the
                     // folder from the path that was read, and the writer must make the result
                     // relative again.
                     m.fields.colors =
                         std::filesystem::path(m.fields.colors).parent_path().string() +
                         "/colours.txt";
                 },
                 {R"(-  "colors" : "colors.txt",)", R"(+  "colors" : "colours.txt",)"}},
        EditCase{"the source of a component object",
                 [](StyleManifest& m) {
                     // The parent folder here ends in "art", so the stored source becomes
                     // "art/tb2.png". The value stays an object because its "fit" option is still
                     // set.
                     m.fields.toolbars =
                         std::filesystem::path(m.fields.toolbars).parent_path().string() +
                         "/tb2.png";
                 },
                 {R"(-  "toolbars": {"source": "art/tb.png", "fit": "pad"},)",
                  R"(+  "toolbars": {"source": "art/tb2.png", "fit": "pad"},)"}}));

// New members go behind the last member of their object, whatever their place in the tables:
// NETGET follows SPARKLE although its row comes before TIP's. The former last member gains a
// comma, and a new effect object is laid out over several lines.
TEST(ManifestWriterTest, WhatAManifestLacksIsAddedIndentedAsTheFileIs) {
    const TempFolder dir;
    const std::string path = dir.File("style.json");
    WriteText(path, kHandWritten);
    ManifestFile file;
    StyleManifest manifest;
    std::string error;
    ASSERT_TRUE(file.Read(path, manifest, error)) << error;
    // An absolute path inside the folder of the manifest, so it is expected back as plain
    // "fonts.txt".
    manifest.fields.fonts = dir.File("fonts.txt");
    manifest.effects[NETGET].interval = 60;
    manifest.effects[WARN].dy = -1;
    ASSERT_TRUE(file.Write(path, manifest, error)) << error;
    const std::string written = ReadText(path);
    EXPECT_EQ(written, R"({
  "$schema": "/usr/share/tessaly/manifest.schema.json",
  "creator": "Ann",
  "description": "Harbour",
  "bitmap": "pics/main.bmp",
  "colors" : "colors.txt",
  "toolbars": {"source": "art/tb.png", "fit": "pad"},
  "formatVersion": 3,
  "effects": {
    "TIP": { "style": "Bitmap", "animation": "Scroll", "width": 16 },
    "WARN": {
      "interval": 250,
      "trail": true,
      "dy": -1
    },
    "SPARKLE": {"dx": 4},
    "NETGET": {
      "interval": 60
    }
  },
  "fonts": "fonts.txt"
}
)");
    EXPECT_TRUE(ReadBack(written, dir.Path()) == manifest);

    // Tabs and CRLF line ends, and an object that was empty.
    const std::string tabbed = "{\r\n\t\"creator\": \"x\",\r\n\t\"effects\": {}\r\n}";
    // Only the manifest is taken from this document, which is gone after the statement; the
    // document that the writer needs is parsed again below.
    StyleManifest changed = DocumentOf(tabbed, "/p").read;
    changed.effects[ROOM].dx = 7;
    ManifestWriteOptions options;
    options.baseDir = "/p";
    // options.original is just a pointer, so the document needs a variable that lives until
    // WriteManifest has returned.
    const ManifestDocument original = DocumentOf(tabbed, "/p");
    options.original = &original;
    // The empty object is opened up with the file's own line ends and one more tab for each level.
    // The original has no line break after its last brace, so none is added.
    EXPECT_EQ(WriteManifest(changed, options),
              "{\r\n\t\"creator\": \"x\",\r\n\t\"effects\": {\r\n\t\t\"ROOM\": {\r\n\t\t\t\"dx\": 7"
              "\r\n\t\t}\r\n\t}\r\n}");
}

// Random edits over manifests of every form: whatever changes, the text
// written over the original reads back as the edited manifest, with the
// original's unknown keys still there.
TEST(ManifestWriterTest, AnyEditOfAnyFormReadsBackTheSame) {
    const std::string originals[] = {
        kHandWritten,
        ReadText(std::string(TESSALY_SOURCE_DIR) + "/examples/sample/sample.json"),
        R"({"description": "one line", "effects": {"ROOM": {"dx": 1, "style": "Memory"}}})",
        "\xEF\xBB\xBF{\r\n\t\"effects\" : {\r\n\t\t\"TIP\" : {\"trail\" : true}\r\n\t}\r\n}",
        "{}",
        "{\"effects\": {}, \"bitmap\": {\"source\": \"a.png\", \"dither\": false}}",
        R"({"effects": {"WARN": {"file": {"source": "w.gif", "threshold": 9}, "dx": 2}}})",
    };
    // The seed is fixed and the C++ standard defines the numbers mt19937 gives, so a failing round
    // comes back on the next run.
    std::mt19937 random(20261225);
    // Gives a number from 0 to n - 1; n must not be 0. The plain remainder is slightly uneven,
    // which does not matter here, and unlike the standard distributions it gives the same numbers
    // with every library.
    const auto pick = [&](std::uint32_t n) { return std::uint32_t(random() % n); };
    // Mixes single bits, combinations and values such as 0x40000 that words cannot say, so the
    // rounds also move effects from words to a number and back.
    const platform::DWORD flagValues[] = {0,       1,       2,       4,   8,       0x10,       0x20,
                                          0x10001, 0x10025, 0x10018, 0x3, 0x40000, 0xFFFFFFFFu};
    for (const std::string& text : originals) {
        const ManifestDocument original = DocumentOf(text, "/p");
        std::vector<std::string> before;
        // Only the warnings are wanted: their number stands for the unknown keys of the original
        // and is compared with that of each written text.
        ReadBack(text, "/p", &before);
        for (int round = 0; round < 40; ++round) {
            // Each round starts from the original again, so edits do not pile up and a failure
            // comes from at most four changes.
            StyleManifest manifest = original.read;
            for (int change = 0, changes = 1 + int(pick(4)); change < changes; ++change) {
                // The row is drawn whichever change follows, though only cases 0 to 3 use it.
                // Moving the draw would shift the random sequence for all later changes.
                EffectSettings& row = manifest.effects[pick(effects::EFFECT_COUNT)];
                switch (pick(7)) {
                case 0:
                    row.flags = flagValues[pick(std::size(flagValues))];
                    break;
                case 1:
                    row.flags =
                        effects::EffectApplyChoice(row.flags, effects::EffectChoice(pick(8)));
                    break;
                case 2: {
                    // Picks one of the columns 1 to 5; column 0 is left out.
                    const EffectColumn& column = kEffectColumns[1 + pick(5)];
                    // The draw lies between -500 and 499 and is raised to the smallest value the
                    // column allows. For a column with a minimum of 0, -37 would become 0.
                    column.set(row,
                               std::max<std::int64_t>(column.min, std::int64_t(pick(1000)) - 500));
                    break;
                }
                case 3:
                    row.fileName = pick(2) ? "/p/pics/e" + std::to_string(pick(9)) + ".bmp"
                                           : std::string(effects::kStandardFileName);
                    break;
                case 4: {
                    const auto& field =
                        stylefile::kStyleComponents[pick(stylefile::kComponentCount)];
                    // `member` is a pointer to a member of the fields, so one line can set
                    // whichever component was drawn. A path is emptied in about one case of three,
                    // which tests a component losing its file; other fields get a short text.
                    manifest.fields.*field.member =
                        field.IsPath()
                            ? (pick(3) ? "/p/f" + std::to_string(pick(9)) : std::string())
                            : "text " + std::to_string(pick(9));
                    break;
                }
                case 5: {
                    ConversionOptions& options =
                        manifest.conversions[pick(stylefile::kComponentCount)];
                    // May fall on a component that has no path or is not a path at all. The
                    // expectation is corrected for that after the write.
                    options.threshold = pick(256);
                    break;
                }
                default: {
                    ConversionOptions& options =
                        manifest.effectConversions[pick(effects::EFFECT_COUNT)];
                    // Reached for a draw of 6, the one value without a case of its own.
                    options.rgb = pick(2) ? RgbLayout::Rgb555 : RgbLayout::Rgb565;
                    break;
                }
                }
            }
            ManifestWriteOptions options;
            options.baseDir = "/p";
            options.original = &original;
            const std::string written = WriteManifest(manifest, options);
            // Options are written only beside the path of a component file.
            for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
                // The options are cleared only after the write, so the writer has been given them
                // and must have dropped them. Without this step the comparison would ask for
                // options that the text has no place for.
                if (!field.IsPath() || (manifest.fields.*field.member).empty())
                    manifest.conversions[ComponentIndex(field)] = {};
            }
            for (std::size_t i = 0; i < manifest.effects.size(); ++i) {
                const std::string& file = manifest.effects[i].fileName;
                // The same for effects: options need a picture file of the effect's own, which
                // neither an empty name nor the standard one is.
                if (file.empty() || file == effects::kStandardFileName)
                    manifest.effectConversions[i] = {};
            }
            std::vector<std::string> after;
            EXPECT_TRUE(ReadBack(written, "/p", &after) == manifest) << text << "\n" << written;
            // Fewer warnings would mean that an unknown key was lost, more that the writer
            // produced something the parser does not accept.
            EXPECT_EQ(after.size(), before.size()) << written;
        }
    }
}

TEST(ManifestWriterTest, AnObjectOnOneLineGetsItsNewMembersOnThatLine) {
    const std::string text = R"({"description": "x", "effects": {"ROOM": {"dx": 3}}})";
    const ManifestDocument original = DocumentOf(text, "/p");
    StyleManifest manifest = original.read;
    manifest.effects[ROOM].dy = 2;
    manifest.effects[TIP].interval = 50;
    manifest.fields.creator = "Ann";
    ManifestWriteOptions options;
    options.baseDir = "/p";
    options.original = &original;
    // Each new member follows the last one after a comma and a space, at all three levels: "dy" in
    // ROOM, TIP in "effects" and "creator" in the manifest itself. No line break may appear, since
    // the original has none.
    EXPECT_EQ(
        WriteManifest(manifest, options),
        R"({"description": "x", "effects": {"ROOM": {"dx": 3, "dy": 2}, "TIP": {"interval": 50}}, "creator": "Ann"})");
}

// The dialog knows paths only: a component's options stay while its path
// does, in the saved state and in the file.
TEST(ManifestWriterTest, ConversionOptionsOutliveAStateWithoutThem) {
    const ManifestDocument original = DocumentOf(kHandWritten, "/p");
    StyleManifest shown = original.read;
    shown.conversions = {};
    // Shows that equality takes the options into account. Without KeepConversionsOf, a state that
    // knows only paths would count as changed although nobody edited it.
    EXPECT_FALSE(shown == original.read);
    shown.KeepConversionsOf(original.read);
    EXPECT_TRUE(shown == original.read);
    EXPECT_EQ(shown.conversions[Row("toolbars")].fit, FitMode::Pad);

    shown.conversions = {};
    // The options that were read for "toolbars" belong to art/tb.png. With another path they must
    // not be carried over.
    shown.fields.toolbars = "/p/other.bmp";
    shown.KeepConversionsOf(original.read);
    EXPECT_TRUE(shown.conversions[Row("toolbars")].Empty()) << "another file, other options";
    ManifestWriteOptions options;
    options.baseDir = "/p";
    options.original = &original;
    // With its options gone the component no longer needs an object, so a plain string takes its
    // place, on the same line and with the same indent.
    EXPECT_THAT(WriteManifest(shown, options), HasSubstr("\n  \"toolbars\": \"other.bmp\",\n"));
}

TEST(ManifestWriterTest, AnEffectPictureKeepsItsOptionsWhenOnlyItsPathChanges) {
    const std::string text = "{\n  \"effects\": {\n    \"WARN\": {\"file\": {\"source\": "
                             "\"w.png\", \"threshold\": 9}}\n  }\n}\n";
    const ManifestDocument original = DocumentOf(text, "/p");
    StyleManifest shown = original.read;
    shown.effectConversions = {}; // as the dialog's state has it
    shown.effects[WARN].fileName = "/p/w2.png";
    shown.KeepConversionsOf(original.read);
    EXPECT_TRUE(shown.effectConversions[WARN].Empty()) << "another file, other options";
    // Back at the path that was read, so the options are restored by the second call although the
    // first one left them out.
    shown.effects[WARN].fileName = "/p/w.png";
    shown.KeepConversionsOf(original.read);
    EXPECT_TRUE(shown == original.read);

    // Here the options were never dropped from the manifest, so only the path differs. The writer
    // must change "source" inside the object and leave "threshold" as it stands.
    StyleManifest moved = original.read;
    moved.effects[WARN].fileName = "/p/art/w.png";
    ManifestWriteOptions options;
    options.baseDir = "/p";
    options.original = &original;
    std::string expected = text;
    // The 7 is the length of "w.png" with its two quotes, so just that string is swapped and the
    // rest of the expected text stays byte for byte the original.
    expected.replace(expected.find("\"w.png\""), 7, "\"art/w.png\"");
    EXPECT_EQ(WriteManifest(moved, options), expected);
}

TEST(ManifestWriterTest, FileIsReplacedWholeOrLeftAsItWas) {
    const TempFolder dir;
    const std::string path = dir.File("project.json");
    WriteText(path, "{\"description\": \"old\"}");
    ManifestWriteOptions options;
    options.baseDir = dir.Path();
    std::string error;
    const StyleManifest manifest = Edited(dir.Path());
    ASSERT_TRUE(WriteManifestFile(path, manifest, options, error)) << error;
    StyleManifest back = StyleManifest::Defaults();
    ManifestDocument document;
    ASSERT_TRUE(ManifestParser::ReadFile(path, back, error, nullptr, &document)) << error;
    // The file stores "pics/main.png", and reading it from the same folder has to give the
    // absolute path back.
    EXPECT_EQ(back.fields.bitmap, manifest.fields.bitmap);
    EXPECT_THAT(document.text, HasSubstr(R"("source": "pics/main.png")"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // Nothing but the manifest may be in the folder after a successful write, so any helper file
    // used for replacing it must be gone.
    EXPECT_EQ(names, std::vector<std::string>{"project.json"});

    const std::string missing = dir.File("none/project.json");
    EXPECT_FALSE(WriteManifestFile(missing, manifest, options, error));
    // rfind with position 0 tests whether the message starts with this text. What follows the
    // colon is left open.
    EXPECT_EQ(error.rfind(missing + ": cannot write the manifest: ", 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace manifest

// The manifest's JSON Schema and the parser agree: a table of good and bad
// manifests, each judged by ManifestParser (good: read without an error or a
// warning) and by python3-jsonschema against ManifestSchema().
#include "manifest/ManifestSchema.h"

#include "TempFolder.h"
#include "manifest/ManifestParser.h"
#include "manifest/ManifestWriter.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace manifest {
namespace {

// The flag is the one answer expected from both judges. Something the parser merely warns about,
// such as an unknown key, counts as not good.
struct SchemaCase {
    const char* json;
    bool good;
};

// Some pairs look alike but differ on purpose. A lone surrogate is accepted in "description" and
// refused in "colors", which is a path. A height of 1.0 is good because its value is whole, while
// a width of 1.5 is not. "Bitmap" and "future" are bad only through the parser's warning, so the
// schema has to refuse unknown keys.
constexpr SchemaCase kCases[] = {
    {R"({})", true},
    {R"({"$schema": "/usr/share/tessaly/manifest.schema.json", "description": "Blue"})", true},
    {R"({"description": "Gr\u00fcne", "creator": "", "bitmap": "", "smallAvi": "s.avi"})", true},
    {R"({"description": "lone \ud800 is stored as ?"})", true},
    {R"({"description": 5})", false},
    {R"({"description": null})", false},
    {R"({"creator": "a\u0000b"})", false},
    {R"({"future": 1})", false},
    {R"({"Bitmap": "a.bmp"})", false},
    {R"({"$schema": 1})", false},
    {R"({"colors": "c\udc00.txt"})", false},
    // The object form.
    {R"({"bitmap": {"source": "a.png", "rgb": "565", "fit": "crop", "dither": false,
                    "matte": "00ff7F", "threshold": 255}})",
     true},
    {R"({"largeAvi": {"source": "a.gif"}})", true},
    {R"({"bitmap": {"rgb": "565"}})", false},
    {R"({"bitmap": {"source": ""}})", false},
    {R"({"bitmap": {"source": "a", "rgb": "556"}})", false},
    {R"({"bitmap": {"source": "a", "fit": "stretch"}})", false},
    {R"({"bitmap": {"source": "a", "dither": 1}})", false},
    {R"({"bitmap": {"source": "a", "matte": "fffff"}})", false},
    {R"({"bitmap": {"source": "a", "matte": "gggggg"}})", false},
    {R"({"bitmap": {"source": "a", "threshold": -1}})", false},
    {R"({"bitmap": {"source": "a", "threshold": 256}})", false},
    {R"({"bitmap": {"source": "a", "threshold": 2.5}})", false},
    {R"({"bitmap": {"source": "a", "scale": 2}})", false},
    {R"({"description": {"source": "a"}})", false},
    // Effects.
    {R"({"effects": {}})", true},
    {R"j({"effects": {"ROOM": {"file": "(Standard)", "flags": 0, "dx": -2147483648,
                               "dy": 2147483647, "interval": 4294967295, "width": 0,
                               "height": 1.0}}})j",
     true},
    {R"({"effects": {"TIP": {"style": "Memory", "animation": null, "singleCycle": true,
                             "trail": false}, "TRAVEL": {"animation": "Flip"}}})",
     true},
    {R"({"effects": []})", false},
    {R"({"effects": {"room": {}}})", false},
    {R"({"effects": {"SPARKLE": {}}})", false},
    {R"({"effects": {"ROOM": 5}})", false},
    {R"({"effects": {"ROOM": {"size": 1}}})", false},
    {R"({"effects": {"ROOM": {"file": null}}})", false},
    {R"({"effects": {"ROOM": {"flags": 8, "style": "Pin"}}})", false},
    {R"({"effects": {"ROOM": {"trail": true, "flags": 8}}})", false},
    {R"({"effects": {"ROOM": {"style": "pin"}}})", false},
    {R"({"effects": {"ROOM": {"animation": "Spin"}}})", false},
    {R"({"effects": {"ROOM": {"singleCycle": 1}}})", false},
    {R"({"effects": {"ROOM": {"dx": 2147483648}}})", false},
    {R"({"effects": {"ROOM": {"dy": -2147483649}}})", false},
    {R"({"effects": {"ROOM": {"flags": 4294967296}}})", false},
    {R"({"effects": {"ROOM": {"interval": -1}}})", false},
    {R"({"effects": {"ROOM": {"width": 1.5}}})", false},
    {R"({"effects": {"ROOM": {"height": 1e300}}})", false},
    {R"({"effects": {"ROOM": {"height": "5"}}})", false},
    {R"([1, 2])", false},
};

// Stricter than Parse itself: a manifest that was read but drew a warning is not accepted.
bool ParserAccepts(const std::string& json, std::string& why) {
    StyleManifest manifest = StyleManifest::Defaults();
    ManifestParser parser("case.json", "base");
    const bool ok = parser.Parse(json, manifest);
    // Gives the error if the manifest was refused, otherwise the first warning, or an empty text
    // if there was none. It only serves the failure message of the test.
    why = ok ? (parser.warnings().empty() ? "" : parser.warnings()[0]) : parser.error();
    return ok && parser.warnings().empty();
}

// One verdict per file, from python3-jsonschema.
std::vector<std::string> SchemaVerdicts(const std::string& schema,
                                        const std::vector<std::string>& files) {
    // All files go to a single run of the script, in the order of the list, so that line i of its
    // output belongs to file i. The single quotes keep a path with spaces together as one
    // argument.
    std::string command = std::string("/usr/bin/python3 '") + TESSALY_TEST_SOURCE_DIR +
                          "/validate_manifests.py' '" + schema + "'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    std::vector<std::string> verdicts;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    // The empty list does not pass unnoticed: the caller compares its size with the number of
    // files.
    if (pipe == nullptr)
        return verdicts;
    std::string output;
    char block[4096];
    // Reads until the script closes its output, which has to happen before pclose. A block may end
    // in the middle of a line, so the text is collected first and split into lines afterwards.
    while (const std::size_t read = std::fread(block, 1, sizeof block, pipe))
        output.append(block, read);
    // The exit status must be 0 even though many of the files are invalid, so the script has to
    // tell that through its lines and not through its status.
    EXPECT_EQ(::pclose(pipe), 0) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        verdicts.push_back(line);
    return verdicts;
}

TEST(ManifestSchemaTest, SchemaAndParserAgree) {
    // From here on cases, texts, files and verdicts run in parallel: the same index means the same
    // manifest in all four.
    std::vector<SchemaCase> cases(std::begin(kCases), std::end(kCases));
    std::vector<std::string> texts;
    for (const SchemaCase& c : kCases)
        texts.push_back(c.json);
    // The sample's hand-written manifest, and what the writer writes with
    // every effect and column (flags in words and as a number).
    texts.push_back(ReadText(std::string(TESSALY_SOURCE_DIR) + "/examples/sample/sample.json"));
    StyleManifest written = StyleManifest::Defaults();
    written.effects[0].flags = 0xFFFFFFFFu;
    written.fields.bitmap = "/p/main.png";
    written.conversions[ComponentIndex(*stylefile::FindComponentByManifestKey("bitmap"))].fit =
        FitMode::Crop;
    ManifestWriteOptions options;
    options.baseDir = "/p";
    options.allEffects = true;
    texts.push_back(WriteManifest(written, options));
    // Adds an entry for each of the two texts appended above, the sample and the written manifest,
    // and expects both to be good. Their json pointer stays null because from here on only texts
    // is read.
    cases.resize(texts.size(), SchemaCase{nullptr, true});

    const TempFolder dir;
    const std::string schema = dir.File(kSchemaFileName);
    WriteText(schema, ManifestSchema());
    std::vector<std::string> files;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        files.push_back(dir.File("case" + std::to_string(i) + ".json"));
        WriteText(files.back(), texts[i]);
    }
    const std::vector<std::string> verdicts = SchemaVerdicts(schema, files);
    // Must be an ASSERT, because the loop below indexes verdicts with the same i and would run
    // past the end of a shorter list.
    ASSERT_EQ(verdicts.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string why;
        // Each judge is held to the table and not just to the other one, so a mistake they share
        // fails too.
        EXPECT_EQ(ParserAccepts(texts[i], why), cases[i].good) << texts[i] << "\n" << why;
        // Only a line that is exactly "valid" counts as accepted; any other line is printed with
        // the failure.
        EXPECT_EQ(verdicts[i] == "valid", cases[i].good) << texts[i] << "\n" << verdicts[i];
    }
}

// Every key, effect and word the parser knows stands in the schema, from
// the same tables.
TEST(ManifestSchemaTest, NamesEveryKeyEffectAndWord) {
    // parse and at throw when the schema is malformed or lacks a section, which GoogleTest reports
    // as a failure and which ends this test. The contains checks below go on to the next name
    // instead.
    const nlohmann::json schema = nlohmann::json::parse(ManifestSchema());
    const nlohmann::json& properties = schema.at("properties");
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents)
        EXPECT_TRUE(properties.contains(row.manifestKey)) << row.manifestKey;
    for (const char* name : effects::EffectTable.name)
        EXPECT_TRUE(properties.at("effects").at("properties").contains(name)) << name;
    const nlohmann::json& effect = schema.at("$defs").at("effect").at("properties");
    for (const EffectColumn& column : kEffectColumns) {
        // The limits are compared as numbers with the entries of kEffectColumns, so a range
        // changed in that table has to show up in the schema as well.
        EXPECT_EQ(effect.at(column.key).at("minimum"), column.min) << column.key;
        EXPECT_EQ(effect.at(column.key).at("maximum"), column.max) << column.key;
    }
    for (const char* key : kChoiceKeys)
        EXPECT_TRUE(effect.contains(key)) << key;
    // A list of plain strings in braces becomes a JSON array, and arrays compare element by
    // element, so the order of the words matters too.
    EXPECT_EQ(effect.at("style").at("enum"), nlohmann::json({"Pin", "Bitmap", "Memory"}));
    // The nullptr becomes a JSON null, which the schema must list beside the words because a
    // manifest may give "animation": null.
    EXPECT_EQ(effect.at("animation").at("enum"),
              nlohmann::json({"Scroll", "Flip", "Zoom", nullptr}));
    const nlohmann::json& source = schema.at("$defs").at("source").at("properties");
    for (const char* key : kConversionKeys)
        EXPECT_TRUE(source.contains(key)) << key;
}

} // namespace
} // namespace manifest

/*
 * Builds the JSON Schema of a style manifest as text, largely from the tables and word lists that
 * the parser reads, so a new component, effect or number column reaches both. ManifestSchema
 * assembles the top level and places the shared shapes under "$defs", where Ref points to them by
 * name. The schema is stricter than the parser in one respect: it forbids unknown keys, which the
 * parser skips with a warning.
 */
#include "ManifestSchema.h"

#include "ManifestParser.h"
#include "StyleManifest.h"

#include <nlohmann/json.hpp>

namespace manifest {

namespace {

using Json = nlohmann::ordered_json;

// A text: any string without a NUL. A path: the same, without a lone
// surrogate either (it would name no file).
constexpr char kTextPattern[] = R"(^[^\u0000]*$)";
// In a raw string the escapes stay as written, so the validator's regular expression engine reads
// them and not the C++ compiler.
constexpr char kPathPattern[] = R"(^[^\u0000\ud800-\udfff]*$)";

// Ref("path") gives {"$ref": "#/$defs/path"}. The name must be one of the keys under "$defs" in
// ManifestSchema, or the reference leads nowhere.
Json Ref(const char* name) {
    return Json{{"$ref", std::string("#/$defs/") + name}};
}

Json Words(const auto& words, auto wordOf) {
    // Made an array up front, so an empty list would give [] and not null.
    Json list = Json::array();
    for (const auto& w : words)
        list.push_back(wordOf(w));
    return list;
}

// These keys are written out by hand, as they are in the parser's sourceObject. An option added
// there must be added here too, or "additionalProperties" refuses it. The minimum length of 1
// matches the parser's refusal of an empty "source".
Json SourceObject() {
    const auto same = [](const char* w) { return w; };
    Json properties = {
        {kSourceKey,
         {{"description", "the file the component is made from"},
          {"type", "string"},
          {"minLength", 1},
          {"pattern", kPathPattern}}},
        {"rgb",
         {{"description", "how a 16-bit picture packs its colours"},
          {"enum", Words(kRgbWords, same)}}},
        {"fit",
         {{"description", "what a picture of another size becomes"},
          {"enum", Words(kFitWords, same)}}},
        {"dither", {{"description", "dither gradients"}, {"type", "boolean"}}},
        {"matte",
         {{"description", "the colour transparent pixels are composed over, RRGGBB"},
          {"type", "string"},
          {"pattern", "^[0-9A-Fa-f]{6}$"}}},
        {"threshold",
         {{"description", "the level from which a dot is lit"},
          {"type", "integer"},
          {"minimum", 0},
          {"maximum", kMaxThreshold}}},
    };
    return {{"description", "a component made from a file with conversion options"},
            {"type", "object"},
            {"required", {kSourceKey}},
            {"properties", properties},
            {"additionalProperties", false}};
}

// "(Standard)" is valid as a plain string, through the path shape. In object form the "not"
// refuses it as a source, as the parser does: {"source": "(Standard)"} matches neither arm of
// "oneOf".
Json EffectObject() {
    Json properties = {
        {kEffectFileKey,
         {{"description", "the effect's picture; \"(Standard)\": the built-in one"},
          {"oneOf",
           {Ref("path"),
            {{"allOf", {Ref("source")}},
             {"not",
              {{"properties", {{kSourceKey, {{"const", effects::kStandardFileName}}}}}}}}}}}}};
    // The columns include "flags", so the rule against mixing it with choices is added separately
    // below.
    for (const EffectColumn& column : kEffectColumns)
        properties[column.key] = {
            {"type", "integer"}, {"minimum", column.min}, {"maximum", column.max}};
    const auto wordOf = [](const EffectChoiceWord& w) { return Json(w.word); };
    properties["style"] = {{"enum", Words(kEffectStyleWords, wordOf)}};
    Json animations = Words(kEffectAnimationWords, wordOf);
    // nullptr becomes a JSON null, which the parser accepts for the animation and not for the
    // style.
    animations.push_back(nullptr);
    properties["animation"] = {{"description", "null: no animation"}, {"enum", animations}};
    properties["singleCycle"] = {{"type", "boolean"}};
    properties["trail"] = {{"type", "boolean"}};
    // Holds one "required" clause for each choice key. Under "not", together with the required
    // "flags", it refuses an object with "flags" and at least one choice: {"flags": 1, "trail":
    // true} fails, while either key alone passes this rule.
    Json anyChoice = Json::array();
    for (const char* key : kChoiceKeys)
        anyChoice.push_back({{"required", {key}}});
    return {{"description", "an effect's picture and numbers; what is left out keeps its start "
                            "value; the choices stand instead of \"flags\""},
            {"type", "object"},
            {"properties", properties},
            {"additionalProperties", false},
            {"not", {{"required", {kEffectColumns[kFlagsColumn].key}}, {"anyOf", anyChoice}}}};
}

} // namespace

std::string ManifestSchema() {
    Json properties = {
        {kSchemaKey,
         {{"description", "the schema the manifest is checked with"}, {"type", "string"}}}};
    // A path component may be a string or an object, so exactly one arm of "oneOf" can match. A
    // text puts its description beside "$ref", which draft 2020-12 allows.
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        if (row.IsPath())
            properties[row.manifestKey] = {
                {"description", std::string(row.summary) + "; \"\" leaves it out"},
                {"oneOf", {Ref("path"), Ref("source")}}};
        else
            properties[row.manifestKey] = {{"description", row.summary}, {"$ref", "#/$defs/text"}};
    }
    // Each effect refers to the one shared shape, so a change to EffectObject applies to them all.
    Json effectRows = Json::object();
    for (const char* name : effects::EffectTable.name)
        effectRows[name] = Ref("effect");
    properties["effects"] = {{"description", "effects by name, in capitals"},
                             {"type", "object"},
                             {"properties", effectRows},
                             {"additionalProperties", false}};
    const Json schema = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "Tessaly style manifest"},
        {"description", "What tessaly-style compiles into a style file; relative paths are taken "
                        "from the manifest's folder."},
        {"type", "object"},
        {"properties", properties},
        {"additionalProperties", false},
        {"$defs",
         {{"text", {{"type", "string"}, {"pattern", kTextPattern}}},
          {"path", {{"type", "string"}, {"pattern", kPathPattern}}},
          {"source", SourceObject()},
          {"effect", EffectObject()}}},
    };
    // dump ends without a line break, so one is added; ordered_json keeps the keys in the order
    // they were put in.
    return schema.dump(2) + "\n";
}

} // namespace manifest

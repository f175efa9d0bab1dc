/*
 * Turns manifest text into changes on a StyleManifest, with faults and warnings placed at a line
 * and column. ReadFile loads the bytes under a size limit and hands them to Parse, which reads the
 * text twice: nlohmann gives the values, ScanLayout the offsets of keys and values. Walk then
 * steps through both trees side by side, pairing member i of one with member i of the other, and
 * writes into the manifest as it goes. The first fault ends the walk through a chain of false
 * returns, so keys applied before it stay applied, while an unknown key just adds a warning.
 */
#include "ManifestParser.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace manifest {

using Json = nlohmann::ordered_json;
using platform::DWORD;

namespace {

// The phrases carry their article because callers append them after "not ", as in "must be a
// string, not an array".
std::string TypeName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        break;
    }
    return "undefined";
}

std::string Number(double value) {
    char text[40];
    // Whole numbers print without a decimal point, 70000 as "70000" and 1.5 as "1.5". Values of
    // more than 15 digits may switch to exponent form, so the buffer is long enough for any
    // double.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The words of `words`, quoted and joined as a message lists them
// ("\"Pin\", \"Bitmap\" or \"Memory\"").
template <typename Words, typename WordOf>
std::string WordList(const Words& words, WordOf wordOf, const char* last = nullptr) {
    std::string list;
    // `last` counts as a word, so that the " or " lands before it and not before the last quoted
    // word: two words and "null" give "\"Pin\", \"Bitmap\" or null". It is added without quotes
    // because it stands for a JSON literal, not a string.
    const std::size_t count = std::size(words) + (last != nullptr ? 1 : 0);
    std::size_t i = 0;
    const auto add = [&](const std::string& word) {
        list += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + word;
        ++i;
    };
    for (const auto& w : words)
        add('"' + std::string(wordOf(w)) + '"');
    if (last != nullptr)
        add(last);
    return list;
}

// nlohmann's message without its "[json.exception...] parse error at line
// L, column C: " head: the place is given the way all messages give it.
std::string ParseReason(const std::string& what) {
    const std::size_t colon = what.find(": ");
    const std::size_t head = what.find("parse error");
    if (head != std::string::npos && colon != std::string::npos)
        return what.substr(colon + 2);
    // Other exceptions have no line and column, just the bracketed head:
    // "[json.exception.out_of_range.406] number overflow parsing '1e999'" becomes "number overflow
    // parsing '1e999'".
    const std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// Whether `text` reads whole as six hex digits; their value goes to `rgb`.
bool ParseRgb(const std::string& text, std::uint32_t& rgb) {
    // The check comes before std::stoul, which would accept a sign, leading blanks or "0x" and
    // throws on text without digits. Six hex digits also fit in 32 bits, so the conversion below
    // cannot fail; "FF8000" gives 0xFF8000.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    rgb = std::uint32_t(std::stoul(text, nullptr, 16));
    return true;
}

} // namespace

// One pass over a parsed document beside its layout, applying what it says
// to a manifest.
class ManifestParser::Walk {
public:
    // The walk keeps a view and a reference, not copies, so the text and the list of replaced
    // offsets must outlive it.
    Walk(ManifestParser& parser, std::string_view text, const std::vector<std::size_t>& replaced)
        : m_parser(parser), m_text(text), m_replaced(replaced) {}

    bool TopLevel(const Json& object, const JsonNode& node, StyleManifest& manifest) {
        if (!lined(object, node))
            return false;
        std::size_t i = 0;
        // The iterator and `i` must advance together, also on `continue`, which is why both are in
        // the loop header. The pairing relies on ordered_json keeping the members in text order;
        // nlohmann's default object type sorts its keys and would match values with the wrong
        // places.
        for (auto it = object.begin(); it != object.end(); ++it, ++i) {
            const std::string& key = it.key();
            const JsonMember& member = node.members[i];
            if (key == "effects") {
                if (!effectsObject(it.value(), member.value, manifest))
                    return false;
                continue;
            }
            if (key == kSchemaKey) {
                // The value must still be a string, but it is dropped after the check.
                std::string uri;
                if (!readText(key, it.value(), member.value, uri))
                    return false;
                continue;
            }
            const stylefile::StyleComponent* field = stylefile::FindComponentByManifestKey(key);
            if (field == nullptr) {
                warn(member.keyBegin, "unknown key \"" + key + "\", ignored");
                continue;
            }
            if (!component(*field, it.value(), member.value, manifest))
                return false;
        }
        return true;
    }

    // Returns false in each case so that a check can end with `return Fail(...)`. The whole
    // message goes through Printable because the source name, key and problem may quote input. A
    // later call would overwrite the message, so callers stop at the first one.
    bool Fail(std::size_t offset, const std::string& keyPath, const std::string& problem) {
        m_parser.m_error =
            Printable(place(offset) + (keyPath.empty() ? "" : keyPath + ": ") + problem);
        return false;
    }

private:
    std::string place(std::size_t offset) const {
        const TextPosition at = PositionAt(m_text, offset);
        return m_parser.m_sourceName + ":" + std::to_string(at.line) + ":" +
               std::to_string(at.column) + ": ";
    }

    // Whether the layout found the object's members one for one; the walk
    // takes each member's place from it.
    bool lined(const Json& object, const JsonNode& node) {
        // Indexing node.members[i] is valid just when the counts agree. nlohmann folds a repeated
        // key into one member, which could otherwise shift the places of the members after it.
        if (node.kind == JsonNode::Kind::Object && node.members.size() == object.size())
            return true;
        return Fail(node.begin, {}, "malformed JSON: the object's members cannot be placed");
    }

    void warn(std::size_t offset, const std::string& message) {
        m_parser.m_warnings.push_back(Printable(place(offset) + message));
    }

    bool component(const stylefile::StyleComponent& field, const Json& value, const JsonNode& node,
                   StyleManifest& manifest) {
        const std::string key = field.manifestKey;
        // Options and text are collected in locals and stored once the value has passed, so a
        // refused value leaves this component as it was. A plain string stores the empty options
        // too, which clears those left by an earlier read into the same manifest.
        ConversionOptions options;
        std::string text;
        // An object given for a text component falls through to readText, which refuses it as
        // "must be a string, not an object".
        if (field.IsPath() && value.is_object()) {
            if (!sourceObject(key, value, node, text, options))
                return false;
        } else if (!readText(key, value, node, text) || (field.IsPath() && !wholePath(key, node))) {
            return false;
        }
        // A text is stored as written; joining a folder to it would corrupt it.
        manifest.fields.*field.member = field.IsPath() ? resolvePath(text) : text;
        manifest.conversions[ComponentIndex(field)] = options;
        return true;
    }

    // The object form of a component: its "source" and the options.
    bool sourceObject(const std::string& key, const Json& object, const JsonNode& node,
                      std::string& source, ConversionOptions& options) {
        // Asked before the members are walked, so a missing "source" is reported ahead of faults
        // in the other options, at the start of the object.
        if (!object.contains(kSourceKey))
            return Fail(node.begin, key, "needs \"source\", the file the component is made from");
        if (!lined(object, node))
            return false;
        std::size_t i = 0;
        for (auto it = object.begin(); it != object.end(); ++it, ++i) {
            const std::string path = key + '.' + it.key();
            const Json& value = it.value();
            const JsonNode& at = node.members[i].value;
            const std::string& option = it.key();
            std::string word;
            if (option == kSourceKey) {
                if (!readText(path, value, at, source) || !wholePath(path, at))
                    return false;
                // A plain "" leaves a component out, but an object with options needs a file to
                // apply them to.
                if (source.empty())
                    return Fail(at.begin, path, "must not be empty");
            } else if (option == "rgb" || option == "fit") {
                const bool rgb = option == "rgb";
                if (!readText(path, value, at, word))
                    return false;
                // The two lists must share one type, length included, or the conditional no longer
                // yields something std::begin accepts. Adding a word to one list alone means
                // splitting this branch.
                const auto& words = rgb ? kRgbWords : kFitWords;
                const auto found = std::find_if(std::begin(words), std::end(words),
                                                [&](const char* w) { return word == w; });
                if (found == std::end(words)) {
                    return Fail(at.begin, path,
                                "must be " + WordList(words, [](const char* w) { return w; }) +
                                    ", not \"" + word + '"');
                }
                // The position in the list becomes the enum value, so the words must stand in the
                // order of the enumerators of RgbLayout and FitMode.
                const auto index = found - std::begin(words);
                if (rgb)
                    options.rgb = RgbLayout(index);
                else
                    options.fit = FitMode(index);
            } else if (option == "dither") {
                if (!value.is_boolean())
                    return Fail(at.begin, path, "must be true or false, not " + TypeName(value));
                options.dither = value.get<bool>();
            } else if (option == "matte") {
                std::uint32_t rgb = 0;
                if (!readText(path, value, at, word))
                    return false;
                if (!ParseRgb(word, rgb))
                    return Fail(at.begin, path,
                                "must be a colour of six hex digits, RRGGBB, not \"" + word + '"');
                options.matte = rgb;
            } else if (option == "threshold") {
                double number = 0;
                if (!readNumber(path, value, at, 0, kMaxThreshold, number))
                    return false;
                // readNumber has already ensured a whole number from 0 to kMaxThreshold, so the
                // cast loses nothing.
                options.threshold = unsigned(number);
            } else {
                warn(node.members[i].keyBegin, "unknown key \"" + path + "\", ignored");
            }
        }
        return true;
    }

    bool effectsObject(const Json& value, const JsonNode& node, StyleManifest& manifest) {
        if (!value.is_object())
            return Fail(node.begin, "effects", "must be an object, not " + TypeName(value));
        if (!lined(value, node))
            return false;
        std::size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            // The lookup gets a C string, which ends at the first NUL. A key of "ROOM", a NUL and
            // more text would therefore be found as "ROOM"; the test for a NUL below treats it as
            // unknown instead.
            const int index = effects::EffectFindByName(it.key().c_str());
            const JsonMember& member = node.members[i];
            if (index < 0 || it.key().find('\0') != std::string::npos) {
                warn(member.keyBegin, "effects." + it.key() + ": unknown effect (the names are " +
                                          effects::EffectNameList() + ", in capitals), ignored");
                continue;
            }
            // The row and its conversion options live in two arrays that share the effect's index.
            if (!effect(it.key(), it.value(), member.value, manifest.effects[std::size_t(index)],
                        manifest.effectConversions[std::size_t(index)]))
                return false;
        }
        return true;
    }

    bool effect(const std::string& name, const Json& object, const JsonNode& node,
                EffectSettings& row, ConversionOptions& fileOptions) {
        const std::string keyPath = "effects." + name;
        if (!object.is_object())
            return Fail(node.begin, keyPath, "must be an object, not " + TypeName(object));
        if (!lined(object, node))
            return false;
        // Looked up before the loop so that "flags" beside a choice is refused whichever comes
        // first. When "flags" is given, its column setter writes the row directly, and the local
        // copy below must not be stored over it.
        const bool hasFlags = object.contains("flags");
        // Choices edit this copy, which reaches the row after the loop. A fault midway thus leaves
        // row.flags without half of the choices, although number columns already read have been
        // written.
        DWORD flags = row.flags;
        std::size_t i = 0;
        for (auto it = object.begin(); it != object.end(); ++it, ++i) {
            const std::string& key = it.key();
            const std::string path = keyPath + '.' + key;
            const JsonMember& member = node.members[i];
            const auto choice = std::find_if(std::begin(kChoiceKeys), std::end(kChoiceKeys),
                                             [&](const char* k) { return key == k; });
            if (choice != std::end(kChoiceKeys)) {
                if (hasFlags)
                    return Fail(member.keyBegin, path, "cannot be given together with \"flags\"");
                // The position in kChoiceKeys becomes the ChoiceKey, so the two must keep the same
                // order.
                if (!choiceValue(ChoiceKey(choice - std::begin(kChoiceKeys)), path, it.value(),
                                 member.value, flags))
                    return false;
                continue;
            }
            const auto column = std::find_if(std::begin(kEffectColumns), std::end(kEffectColumns),
                                             [&](const EffectColumn& c) { return key == c.key; });
            if (column != std::end(kEffectColumns)) {
                double number = 0;
                if (!readNumber(path, it.value(), member.value, double(column->min),
                                double(column->max), number))
                    return false;
                // The range check above comes first because converting a double that does not fit
                // the integer type is undefined.
                column->set(row, std::int64_t(number));
                continue;
            }
            if (key == kEffectFileKey) {
                std::string file;
                // Cleared as soon as "file" is present, so a plain string drops options from an
                // earlier read. When the key is left out, the previous file and its options both
                // stay.
                fileOptions = {};
                if (it.value().is_object()) {
                    if (!sourceObject(path, it.value(), member.value, file, fileOptions))
                        return false;
                    // Compared before resolvePath, which could put a folder in front of the name
                    // and hide the match.
                    if (file == effects::kStandardFileName)
                        return Fail(member.value.begin, path + '.' + kSourceKey,
                                    "\"(Standard)\" is the built-in picture, which takes no "
                                    "options; give it as a plain string");
                    row.fileName = resolvePath(file);
                    continue;
                }
                if (!readText(path, it.value(), member.value, file))
                    return false;
                // The built-in name must bypass resolvePath: with a base folder of "themes" it
                // would turn into a path inside "themes" and no longer be recognised.
                if (file == effects::kStandardFileName) {
                    row.fileName = effects::kStandardFileName;
                } else {
                    if (!wholePath(path, member.value))
                        return false;
                    row.fileName = resolvePath(file);
                }
                continue;
            }
            warn(member.keyBegin, "unknown key \"" + path + "\", ignored");
        }
        // The choices apply to the row's flags as they stood before this
        // object, in the order of kChoiceKeys, whatever order they are given.
        if (!hasFlags)
            row.flags = flags;
        return true;
    }

    // Checks one choice key's value and applies it to `flags`.
    bool choiceValue(ChoiceKey key, const std::string& path, const Json& value,
                     const JsonNode& node, DWORD& flags) {
        // These two carry their value in the boolean half of ChoiceValue and leave the word null;
        // the word choices below do the reverse.
        if (key == ChoiceKey::SingleCycle || key == ChoiceKey::Trail) {
            if (!value.is_boolean())
                return Fail(node.begin, path, "must be true or false, not " + TypeName(value));
            flags = ApplyChoiceValue(flags, key, ChoiceValue{nullptr, value.get<bool>()});
            return true;
        }
        const bool animation = key == ChoiceKey::Animation;
        // null is accepted for the animation alone and is passed on as an empty ChoiceValue. For
        // the style it reaches readText and is refused as "must be a string, not null".
        if (animation && value.is_null()) {
            flags = ApplyChoiceValue(flags, key, ChoiceValue{});
            return true;
        }
        std::string word;
        if (!readText(path, value, node, word))
            return false;
        // Both arms are converted to EffectChoiceWords so that the conditional has one type even
        // if the lists differ in length.
        const EffectChoiceWords words = animation ? EffectChoiceWords(kEffectAnimationWords)
                                                  : EffectChoiceWords(kEffectStyleWords);
        // The comparison is exact, case included. What is passed on is the table's own word, which
        // outlives the local `word`.
        for (const EffectChoiceWord& w : words) {
            if (word == w.word) {
                flags = ApplyChoiceValue(flags, key, ChoiceValue{w.word, false});
                return true;
            }
        }
        const auto wordOf = [](const EffectChoiceWord& w) { return w.word; };
        return Fail(node.begin, path,
                    "must be " + WordList(words, wordOf, animation ? "null" : nullptr) +
                        ", not \"" + word + '"');
    }

    bool readText(const std::string& keyPath, const Json& value, const JsonNode& node,
                  std::string& text) {
        if (!value.is_string())
            return Fail(node.begin, keyPath, "must be a string, not " + TypeName(value));
        // `text` is assigned before the NUL check, so after a false return it may hold the refused
        // string and must not be used.
        text = value.get<std::string>();
        // A NUL would silently cut the text or path short where it is used.
        if (text.find('\0') != std::string::npos)
            return Fail(node.begin, keyPath, "must not contain a NUL character");
        return true;
    }

    // False when the path string at `node` held a lone surrogate: it was
    // read as U+FFFD, which would name another file.
    bool wholePath(const std::string& keyPath, const JsonNode& node) {
        // The range is half open, so a surrogate in a neighbouring value does not count against
        // this one. The message points at the surrogate itself, not at the start of the string.
        // Texts such as the description never come here and keep the U+FFFD.
        for (const std::size_t at : m_replaced) {
            if (at >= node.begin && at < node.end)
                return Fail(at, keyPath,
                            "has a lone surrogate (\\ud800 to \\udfff without its other half), "
                            "which names no file");
        }
        return true;
    }

    bool readNumber(const std::string& keyPath, const Json& value, const JsonNode& node, double min,
                    double max, double& number) {
        // Integers and floating-point literals both pass, and the value decides: 80, 80.0 and 8e1
        // are read as 80, while 80.5 is refused. Whole numbers up to 2^53 are exact in a double.
        if (!value.is_number())
            return Fail(node.begin, keyPath, "must be an integer, not " + TypeName(value));
        number = value.get<double>();
        // The fraction test comes before the range test, so 1.5 is called "not an integer" even
        // where 1 and 2 would be out of range as well.
        if (number != std::floor(number))
            return Fail(node.begin, keyPath, Number(number) + " is not an integer");
        if (number < min || number > max) {
            return Fail(node.begin, keyPath,
                        Number(number) + " is out of range (" + Number(min) + " to " + Number(max) +
                            ")");
        }
        return true;
    }

    std::string resolvePath(const std::string& path) const {
        const std::string& base = m_parser.m_baseDir;
        // An empty path has to stay empty because it means "left out"; joined to the folder it
        // would name the folder. An absolute path needs no base, and a base of "" or "." leaves
        // relative paths to the current folder.
        if (path.empty() || platform::NativePath(path).is_absolute() || base.empty() ||
            base == ".")
            return path;
        return platform::PathInFolder(base, path);
    }

    ManifestParser& m_parser;
    std::string_view m_text;
    const std::vector<std::size_t>& m_replaced;
};

ManifestParser::ManifestParser(std::string sourceName, std::string baseDir)
    : m_sourceName(std::move(sourceName)), m_baseDir(std::move(baseDir)) {}

bool ManifestParser::ReadFile(const std::string& path, StyleManifest& manifest, std::string& error,
                              std::vector<std::string>* warnings, ManifestDocument* document) {
    const bool fromStandardInput = path == kStandardInput;
    const std::string sourceName = fromStandardInput ? "standard input" : path;
    // Used for faults met before parsing, which have no line or column. It writes the `error`
    // parameter and returns false, so callers can return its result.
    const auto fail = [&](const std::string& reason) {
        error = Printable(sourceName + ": cannot read the manifest: " + reason);
        return false;
    };
    const std::string tooLarge =
        "it is larger than " + std::to_string(kMaxManifestSize >> 20) + " MiB";
    std::string json;
    char block[65536];
    std::FILE* file = stdin;
    if (!fromStandardInput) {
        // This error code hides the `error` parameter inside the block; `fail` captured the
        // parameter earlier and still writes to it.
        std::error_code error;
        // With an error code the call does not throw, and a missing file is left for fopen to
        // report through errno. The size test below looks at the code after the comparison because
        // file_size returns the largest possible value when it fails.
        const auto status = std::filesystem::status(platform::NativePath(path), error);
        if (std::filesystem::is_directory(status))
            return fail("is a folder");
        // A file's size is known before it is read; a pipe or a device is
        // read up to one byte past the limit.
        if (std::filesystem::is_regular_file(status) &&
            std::filesystem::file_size(platform::NativePath(path), error) > kMaxManifestSize && !error)
            return fail(tooLarge);
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return fail(std::strerror(errno));
    }
    // The loop condition keeps the amount asked for at one byte or more, and the cap stops the
    // text at kMaxManifestSize + 1. With 16777216 bytes already read, one more byte is requested:
    // getting it proves the input too large, getting none means it fits exactly.
    while (json.size() <= kMaxManifestSize) {
        const std::size_t read =
            std::fread(block, 1, std::min(sizeof block, kMaxManifestSize + 1 - json.size()), file);
        json.append(block, read);
        if (read == 0)
            break;
    }
    // The stream's state and errno are taken before fclose, which ends the stream and may change
    // errno. Standard input is left open, as it was not opened here.
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    if (file != stdin)
        std::fclose(file);
    if (failed)
        return fail(std::strerror(reason));
    // Still needed after the earlier size check, which covers regular files alone and cannot see
    // one that grows while it is read.
    if (json.size() > kMaxManifestSize)
        return fail(tooLarge);
    std::string baseDir = ".";
    if (!fromStandardInput) {
        // "themes/style.json" gives "themes"; a bare "style.json" has an empty parent and falls
        // back to ".".
        const std::string folder = platform::Utf8Path(platform::NativePath(path).parent_path());
        baseDir = folder.empty() ? "." : folder;
    }
    ManifestParser parser(sourceName, baseDir);
    const bool parsed = parser.Parse(json, manifest);
    // Handed over before the result is looked at, so the caller also gets the warnings that came
    // before a fault. If reading failed, `warnings` is left untouched.
    if (warnings != nullptr)
        *warnings = parser.warnings();
    if (!parsed) {
        error = parser.error();
        return false;
    }
    if (document != nullptr)
        *document = parser.Document();
    return true;
}

bool ManifestParser::Parse(std::string_view json, StyleManifest& manifest) {
    // Messages are cleared so that a parser can be used again. m_document is not, and after a
    // failed call still holds the last successful result.
    m_error.clear();
    m_warnings.clear();
    std::vector<std::size_t> replaced;
    // nlohmann refuses an escaped lone surrogate as a parse error. Replacing it first lets texts
    // through, while the recorded offsets let wholePath refuse it in a path.
    const std::string text = ReplaceLoneSurrogates(json, replaced);
    // The walk counts lines and columns in the original text, although the offsets come from
    // parsing `text`. This relies on a replacement not moving the characters after it.
    Walk walk(*this, json, replaced);
    Json document;
    // parse_error derives from Json::exception, so its handler has to come first to be reached.
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The byte count ends at the character that did not fit.
        return walk.Fail(e.byte > 0 ? e.byte - 1 : 0, {},
                         "malformed JSON: " + ParseReason(e.what()));
    } catch (const Json::exception& e) {
        // A number too large for a double: nlohmann names it, not its place.
        const std::string reason = ParseReason(e.what());
        // Cuts the literal out of the quotes: in "number overflow parsing '1e999'" the quote is at
        // 24 and the length is 31, so 31 - 24 - 2 = 5 characters, "1e999", are taken. Without a
        // quote, or if the literal is not found, the message points at the start of the text.
        const std::size_t quote = reason.find('\'');
        const std::string literal = quote == std::string::npos
                                        ? std::string()
                                        : reason.substr(quote + 1, reason.size() - quote - 2);
        const std::size_t at = literal.empty() ? 0 : text.find(literal);
        return walk.Fail(at == std::string::npos ? 0 : at, {}, "malformed JSON: " + reason);
    }
    JsonNode root;
    LayoutProblem problem;
    // Scanned before the type is tested, because the message about a document that is not an
    // object takes its place from root.begin. A failed scan is reported after that test.
    const bool scanned = ScanLayout(text, root, problem);
    if (!document.is_object())
        return walk.Fail(root.begin, {}, "the manifest must be a JSON object");
    if (!scanned)
        return walk.Fail(problem.offset, {}, problem.message);
    if (!walk.TopLevel(document, root, manifest))
        return false;
    // Built once the walk has finished with `root`, which is moved from here. The text kept is the
    // original one and not the copy with replaced surrogates, and `manifest` is copied with the
    // new values already applied.
    m_document = ManifestDocument{std::string(json), std::move(root), manifest, m_baseDir};
    return true;
}

} // namespace manifest

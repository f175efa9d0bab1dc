/*
 * Turns a JSON manifest into a StyleManifest. ReadFile gets the bytes, within a size limit, and
 * hands them to Parse, which checks the syntax and the duplicate keys before parseTopLevel,
 * parseEffects and parseEffect go down the object level by level. Values are stored in the
 * caller's manifest as they are met, so keys that are not given keep what it held, and a failure
 * can leave it partly filled. Each step returns false as soon as fail or failAt has set m_error.
 */
#include "ManifestParser.h"

#include "JsonText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <utility>

namespace tools {

using effects::EffectChoice;
using platform::DWORD;

namespace {

// The limits of the 32-bit targets. A double holds each of them exactly, so the comparison in
// readNumber is exact too.
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;
constexpr double kDwordMax = 4294967295.0;

// Pairs each key with the member it fills; parseEffect takes the range from the table a key stands
// in. A new number column needs only a row here.
constexpr std::pair<const char*, DWORD EffectSettings::*> kUnsignedColumns[] = {
    {"flags", &EffectSettings::flags},
    {"interval", &EffectSettings::interval},
    {"width", &EffectSettings::width},
    {"height", &EffectSettings::height},
};
constexpr std::pair<const char*, platform::LONG EffectSettings::*> kSignedColumns[] = {
    {"dx", &EffectSettings::dx},
    {"dy", &EffectSettings::dy},
};
// Keys that set parts of the flags by name. parseEffect passes over them, and parseEffectChoices
// must handle each one, or it would be accepted without effect.
constexpr const char* kChoiceKeys[] = {"style", "animation", "singleCycle", "trail"};

QString TypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

QString Number(double value) {
    // Fifteen digits keep a limit such as 4294967295 written out, where the default of six would
    // give 4.29497e+09.
    return QString::number(value, 'g', 15);
}

// Applies the choice that `word` names exactly among `words` to `flags`;
// false when it names none.
bool ApplyChoiceWord(const EffectChoiceWords& words, const QString& word, DWORD& flags) {
    // The comparison is exact, case included. When no word matches, `flags` stays untouched.
    for (const EffectChoiceWord& w : words) {
        if (word == QLatin1String(w.word)) {
            flags = effects::EffectApplyChoice(flags, w.choice);
            return true;
        }
    }
    return false;
}

bool IsChoiceKey(const QString& key) {
    for (const char* choice : kChoiceKeys) {
        if (key == QLatin1String(choice))
            return true;
    }
    return false;
}

// `text` with its control characters written as JSON escapes (\u0000), so
// that a key or path with a NUL or an escape sequence prints as it was
// written in the manifest instead of reaching the terminal raw.
std::string Printable(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown.toStdString();
}

} // namespace

ManifestParser::ManifestParser(std::string sourceName, QString baseDir)
    : m_sourceName(std::move(sourceName)), m_baseDir(std::move(baseDir)) {}

// Reads a file or standard input and parses it. Asking for `document` is also what makes the
// parser lenient towards unknown keys, since the caller then has the object in which they are
// kept.
bool ManifestParser::ReadFile(const std::string& path, StyleManifest& manifest, std::string& error,
                              QJsonObject* document) {
    const bool fromStandardInput = path == kStandardInput;
    const std::string sourceName = fromStandardInput ? "standard input" : path;
    const auto fail = [&](const QString& reason) {
        error =
            Printable(QString::fromStdString(sourceName + ": cannot read the manifest: ") + reason);
        return false;
    };
    QFile file;
    if (fromStandardInput) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return fail(file.errorString());
    } else {
        file.setFileName(QFile::decodeName(path.c_str()));
        // Told apart before opening, to give a plain reason in place of the system's.
        if (QFileInfo(file.fileName()).isDir())
            return fail(QStringLiteral("is a folder"));
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
    }
    // A file's size is known before it is read; a pipe or a device is read
    // up to one byte past the limit.
    const QString tooLarge = QStringLiteral("it is larger than %1 MiB").arg(kMaxManifestSize >> 20);
    // A sequential source has no size to ask for, so the loop below has to enforce the limit for
    // it.
    if (!file.isSequential() && file.size() > kMaxManifestSize)
        return fail(tooLarge);
    QByteArray json;
    // Asking for one byte past the limit tells a file of exactly the limit, which is accepted,
    // from a larger one, without reading the rest of it.
    while (json.size() <= kMaxManifestSize) {
        const QByteArray block = file.read(kMaxManifestSize + 1 - json.size());
        // An empty block can mean an error as well as the end, so the error is checked first.
        if (file.error() != QFileDevice::NoError)
            return fail(file.errorString());
        if (block.isEmpty()) // the end: reads of a pipe wait for data
            break;
        json += block;
    }
    if (json.size() > kMaxManifestSize)
        return fail(tooLarge);
    // Relative paths in a file count from its folder. Those from standard input count from the
    // current one.
    const QString baseDir =
        fromStandardInput ? QStringLiteral(".") : QFileInfo(file.fileName()).path();
    ManifestParser parser(sourceName, baseDir);
    parser.SetKeepUnknown(document != nullptr);
    // The parser's message already names the source, so it is passed on without the prefix that
    // `fail` adds.
    if (!parser.Parse(json, manifest)) {
        error = parser.error();
        return false;
    }
    if (document != nullptr)
        *document = parser.Document();
    return true;
}

// The order of the checks matters: FindDuplicateKey needs a document that Qt has accepted, and it
// scans the raw bytes because the parsed object no longer shows a repeated key. Lenient reading
// does not excuse a duplicate.
bool ManifestParser::Parse(const QByteArray& json, StyleManifest& manifest) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failAt(json, parseError.offset, "malformed JSON: " + parseError.errorString());
    if (!document.isObject())
        return fail(QString(), QStringLiteral("the manifest must be a JSON object"));
    if (const std::optional<DuplicateKey> duplicate = FindDuplicateKey(json))
        return failAt(json, duplicate->offset, "key \"" + duplicate->key + "\" given twice");
    if (!parseTopLevel(document.object(), manifest))
        return false;
    // Set only after success, so Document() never holds an object that was refused in this call.
    m_document = document.object();
    return true;
}

bool ManifestParser::parseTopLevel(const QJsonObject& object, StyleManifest& manifest) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("effects")) {
            if (!parseEffects(it.value(), manifest))
                return false;
            continue;
        }
        // The key is looked up in the component table, which also gives the member to fill and
        // says whether the value is a path or a text.
        const stylefile::StyleComponent* field =
            stylefile::FindComponentByManifestKey(key.toStdString());
        // Skipped here, but still present in the object that becomes m_document.
        if (field == nullptr && m_keepUnknown)
            continue;
        if (field == nullptr)
            return fail(QString(), "unknown key \"" + key + '"');
        QString text;
        if (!readText(key, it.value(), text))
            return false;
        // Paths are resolved and put in the file system's encoding; texts are kept as UTF-8.
        manifest.fields.*field->member = field->IsPath() ? resolvePath(text) : text.toStdString();
    }
    return true;
}

bool ManifestParser::parseEffects(const QJsonValue& value, StyleManifest& manifest) {
    if (!value.isObject())
        return fail(QStringLiteral("effects"), "must be an object, not " + TypeName(value));
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A negative index means that no effect has this name. Otherwise it picks the manifest row
        // to fill.
        const int index = effects::EffectFindByName(it.key().toUtf8().constData());
        if (index < 0 && m_keepUnknown)
            continue;
        if (index < 0) {
            return fail("effects." + it.key(),
                        "unknown effect (the names are " +
                            QString::fromStdString(effects::EffectNameList()) + ", in capitals)");
        }
        if (!parseEffect(it.key(), it.value(), manifest.effects[index]))
            return false;
    }
    return true;
}

// Fills one effect's row in two passes: the loop stores numbers and the file, then the choice
// words are applied to the flags. Keys that are missing leave their members as they were.
bool ManifestParser::parseEffect(const QString& name, const QJsonValue& value,
                                 EffectSettings& row) {
    const QString keyPath = "effects." + name;
    if (!value.isObject())
        return fail(keyPath, "must be an object, not " + TypeName(value));
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QString path = keyPath + '.' + key;
        if (IsChoiceKey(key)) {
            // "flags" sets the whole value and a choice only some of its bits, so with both given
            // the result would depend on which came last.
            if (object.contains(QLatin1String("flags")))
                return fail(path, QStringLiteral("cannot be given together with \"flags\""));
            continue;
        }
        bool known = false;
        double number = 0;
        for (const auto& [column, member] : kUnsignedColumns) {
            if (key == QLatin1String(column)) {
                // The range check comes before the cast, because converting a double outside the
                // target's range is undefined in C++.
                if (!readNumber(path, it.value(), 0, kDwordMax, number))
                    return false;
                row.*member = static_cast<DWORD>(number);
                known = true;
            }
        }
        for (const auto& [column, member] : kSignedColumns) {
            if (key == QLatin1String(column)) {
                if (!readNumber(path, it.value(), kLongMin, kLongMax, number))
                    return false;
                row.*member = static_cast<platform::LONG>(number);
                known = true;
            }
        }
        if (key == QLatin1String("file")) {
            QString file;
            if (!readText(path, it.value(), file))
                return false;
            // The standard name is compared before resolving; with a folder put in front it would
            // no longer be recognised as the built-in picture.
            row.fileName = file == QLatin1String(effects::kStandardFileName)
                               ? std::string(effects::kStandardFileName)
                               : resolvePath(file);
            known = true;
        }
        // Choice keys never get here, as the loop has already passed over them.
        if (!known && !m_keepUnknown)
            return fail(QString(), "unknown key \"" + path + '"');
    }
    // Works on the flags the row already holds, so bits that no choice names keep their values.
    return parseEffectChoices(keyPath, object, row.flags);
}

bool ManifestParser::parseEffectChoices(const QString& keyPath, const QJsonObject& object,
                                        DWORD& flags) {
    if (object.contains(QLatin1String("style"))) {
        const QString path = keyPath + ".style";
        QString style;
        if (!readText(path, object.value(QLatin1String("style")), style))
            return false;
        if (!ApplyChoiceWord(kEffectStyleWords, style, flags))
            return fail(path, "must be \"Pin\", \"Bitmap\" or \"Memory\", not \"" + style + '"');
    }
    if (object.contains(QLatin1String("animation"))) {
        const QString path = keyPath + ".animation";
        const QJsonValue value = object.value(QLatin1String("animation"));
        QString animation;
        // null means no animation: the mask's bits are cleared and no word is looked up. The chain
        // reads the text only when the value is not null, and tries the word only when the text
        // was read.
        if (value.isNull())
            flags &= ~effects::EFFECT_ANIMATION_MASK;
        else if (!readText(path, value, animation))
            return false;
        else if (!ApplyChoiceWord(kEffectAnimationWords, animation, flags))
            return fail(path,
                        "must be \"Scroll\", \"Flip\", \"Zoom\" or null, not \"" + animation + '"');
    }
    // A key that is absent changes nothing, which is not the same as false: false actively turns
    // the choice off.
    for (const char* key : {"singleCycle", "trail"}) {
        if (!object.contains(QLatin1String(key)))
            continue;
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isBool())
            return fail(keyPath + '.' + key, "must be true or false, not " + TypeName(value));
        if (QLatin1String(key) == QLatin1String("trail")) {
            // Sets or clears this one bit and leaves the others alone.
            flags = value.toBool() ? flags | effects::EFFECT_TRAIL : flags & ~effects::EFFECT_TRAIL;
        } else {
            flags = effects::EffectApplyChoice(
                flags, value.toBool() ? EffectChoice::SingleCycleOn : EffectChoice::SingleCycleOff);
        }
    }
    return true;
}

bool ManifestParser::readText(const QString& keyPath, const QJsonValue& value, QString& text) {
    if (!value.isString())
        return fail(keyPath, "must be a string, not " + TypeName(value));
    text = value.toString();
    // A NUL would silently cut the text or path short where it is used.
    if (text.contains(QChar(0)))
        return fail(keyPath, QStringLiteral("must not contain a NUL character"));
    return true;
}

bool ManifestParser::readNumber(const QString& keyPath, const QJsonValue& value, double min,
                                double max, double& number) {
    // Qt keeps JSON numbers as doubles, so the type alone does not prove an integer.
    if (!value.isDouble())
        return fail(keyPath, "must be an integer, not " + TypeName(value));
    number = value.toDouble();
    // 2.5 differs from its floor, 2, and is refused, while 1e3 is accepted as 1000.
    if (number != std::floor(number))
        return fail(keyPath, Number(number) + " is not an integer");
    // Both ends are allowed: with 0 to 4294967295, the number 4294967295 passes and -1 does not.
    if (number < min || number > max) {
        return fail(keyPath, Number(number) + " is out of range (" + Number(min) + " to " +
                                 Number(max) + ")");
    }
    return true;
}

// With the base folder "looks", "a.bmp" becomes "looks/a.bmp". An empty path stays empty, so that
// it still means no file, and an absolute one is kept. A base of "." adds nothing, so the path
// stays as it was written.
std::string ManifestParser::resolvePath(const QString& path) const {
    const bool asGiven = path.isEmpty() || QDir::isAbsolutePath(path) || m_baseDir.isEmpty() ||
                         m_baseDir == QLatin1String(".");
    return QFile::encodeName(asGiven ? path : m_baseDir + '/' + path).toStdString();
}

// Returns false so that callers can report and leave in one statement. An empty `keyPath` is for
// problems with no key to name, or whose text names it already.
bool ManifestParser::fail(const QString& keyPath, const QString& problem) {
    const QString where = keyPath.isEmpty() ? QString() : keyPath + ": ";
    m_error = Printable(QString::fromStdString(m_sourceName + ": ") + where + problem);
    return false;
}

// For problems found in the raw bytes, where a place can be given: "source:2:5: " and then the
// problem. The values checked later carry no offsets, so `fail` names their key instead.
bool ManifestParser::failAt(const QByteArray& json, qsizetype offset, const QString& problem) {
    const TextPosition position = PositionAt(json, offset);
    m_error = Printable(QString::fromStdString(m_sourceName + ":" + std::to_string(position.line) +
                                               ":" + std::to_string(position.column) + ": ") +
                        problem);
    return false;
}

} // namespace tools

/*
 * Writes a manifest by editing text, not by printing a tree: a new manifest is an edit of an empty
 * object, a manifest that was read is an edit of its own text. WriteManifest compares the values
 * with those read, or with the defaults, and has ManifestEdit turn the differences into JSON
 * values. Editor gathers these as ranges and additions against the unchanged text and applies them
 * together in Result. The nodes, offsets and views point into the text and its scanned layout, so
 * both have to stay alive and unmoved until Result has run.
 */
#include "ManifestWriter.h"

#include "platform/FilePath.h"
#include "platform/FileStream.h"
#include "platform/OutputFile.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace manifest {

using platform::DWORD;

namespace {

struct NewMember;

// A value to add to the text: a scalar's JSON text, or an object of
// members, written over lines or, `inlined`, on one line.
struct NewValue {
    // Finished JSON, written out as it stands: a text has to pass through Quoted before it is put
    // here.
    std::string scalar;
    // When set, Render writes `members` and ignores `scalar`.
    bool object = false;
    // Covers the commas and line breaks of this object alone; nested objects carry their own flag,
    // which OnOneLine sets all the way down.
    bool inlined = false;
    // A vector of a type completed below: std::pair<std::string, NewValue>
    // would need NewValue complete here, which not every library accepts.
    std::vector<NewMember> members;
};

struct NewMember {
    // Lets emplace_back build a member straight from a key and a value.
    NewMember(std::string name, NewValue added) : key(std::move(name)), value(std::move(added)) {}
    std::string key;
    NewValue value;
};

NewValue Scalar(std::string text) {
    NewValue value;
    value.scalar = std::move(text);
    return value;
}

// `value` with every object in it on one line, for an object that stands
// on one line.
NewValue OnOneLine(NewValue value) {
    // Harmless on a scalar, since Render returns a scalar before it looks at this flag.
    value.inlined = true;
    for (auto& member : value.members)
        member.value = OnOneLine(std::move(member.value));
    return value;
}

NewValue Object(bool inlined) {
    NewValue value;
    value.object = true;
    value.inlined = inlined;
    return value;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Changes to a JSON text, each to a range of it, applied at once so that
// every place stays that of the text as it was read.
class Editor {
public:
    // Keeps a view of `text` and a reference to `root`, so neither may be a temporary. One CR LF
    // anywhere in the text makes the added lines end in CR LF.
    Editor(std::string_view text, const JsonNode& root) : m_text(text), m_root(root) {
        m_newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
        m_unit = detectUnit();
        // An empty root has no separator to copy, so a new manifest gets a colon and one space.
        m_colon = detectColon(root).value_or(": ");
    }

    // The value at `node` becomes `text`.
    void Replace(const JsonNode& node, std::string text) {
        ReplaceRange(node.begin, node.end, std::move(text));
    }

    // `begin` and `end` are offsets in the text as read, `end` being one past the range; equal
    // offsets insert. Ranges may touch but must not overlap, because Result applies them one by
    // one without checking.
    void ReplaceRange(std::size_t begin, std::size_t end, std::string text) {
        m_edits.push_back({begin, end, std::move(text)});
    }

    // Takes member `index` (not the first) out of `object`, with the comma
    // before it.
    void Remove(const JsonNode& object, std::size_t index) {
        // The cut runs from the end of the previous value to the end of this one. In {"a": 1, "b":
        // 2}, removing index 1 cuts the comma, the blank and "b": 2, which leaves {"a": 1}.
        ReplaceRange(object.members[index - 1].value.end, object.members[index].value.end, {});
    }

    // Adds `key` at the end of `object`.
    void Add(const JsonNode& object, std::string key, NewValue value) {
        // Additions to one object are gathered under its address and become a single edit.
        // Separate insertions would share one offset, and std::sort does not keep the order of
        // equal elements; for an empty object they would be several replacements of the same
        // range.
        auto it = std::find_if(m_adds.begin(), m_adds.end(),
                               [&](const auto& add) { return add.first == &object; });
        if (it == m_adds.end()) {
            m_adds.push_back({&object, {}});
            // push_back may have moved the elements, so the iterator is taken anew.
            it = m_adds.end() - 1;
        }
        it->second.emplace_back(std::move(key), std::move(value));
    }

    // The separator between a member's key and value, as `member` has it.
    std::string ColonOf(const JsonMember& member) const {
        // Includes the blanks on both sides of the colon, so a file that writes "a" : 1 gets added
        // keys spaced the same way.
        return std::string(m_text.substr(member.keyEnd, member.value.begin - member.keyEnd));
    }

    // The blanks that start the line holding `offset`.
    std::string LineIndent(std::size_t offset) const {
        // Walks back to just after the previous line feed, then takes the spaces and tabs found
        // there. For the brace in a line that reads two spaces, "a": { the result is the two
        // spaces, whatever stands between them and the brace.
        std::size_t start = offset;
        while (start > 0 && m_text[start - 1] != '\n')
            --start;
        std::size_t end = start;
        while (end < m_text.size() && IsBlank(m_text[end]))
            ++end;
        return std::string(m_text.substr(start, end - start));
    }

    // `indent` is that of the line the value starts on. The first line comes back without it, as
    // the caller puts the value behind a colon; members go one unit deeper and the closing brace
    // returns to `indent`.
    std::string Render(const NewValue& value, const std::string& indent) const {
        if (!value.object)
            return value.scalar;
        if (value.members.empty())
            return "{}";
        std::string text = "{";
        const std::string inner = indent + m_unit;
        for (std::size_t i = 0; i < value.members.size(); ++i) {
            const auto& [key, member] = value.members[i];
            text += i == 0 ? "" : ",";
            // An inlined object takes no blank after its opening brace and one after each comma,
            // as in {"a": 1, "b": 2}.
            text += value.inlined ? (i == 0 ? "" : " ") : m_newline + inner;
            text += Quoted(key) + m_colon + Render(member, inner);
        }
        return text + (value.inlined ? "}" : m_newline + indent + "}");
    }

    // The additions become ordinary edits first, so that they are sorted along with the rest. Call
    // it once: a second call would record the additions again.
    std::string Result() {
        for (const auto& [object, members] : m_adds)
            addMembers(*object, members);
        // Applied from the back of the text to the front, an edit never shifts the offsets of
        // those still to come: with edits at 10 and 40, the one at 40 goes first and offset 10
        // still holds.
        std::sort(m_edits.begin(), m_edits.end(),
                  [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
        std::string text(m_text);
        for (const Edit& edit : m_edits)
            text.replace(edit.begin, edit.end - edit.begin, edit.text);
        return text;
    }

private:
    struct Edit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };

    // True when nothing but blanks lies between the offset and the start of its line; the first
    // line of the text counts too.
    bool onItsOwnLine(std::size_t offset) const {
        std::size_t start = offset;
        while (start > 0 && IsBlank(m_text[start - 1]))
            --start;
        return start == 0 || m_text[start - 1] == '\n';
    }

    bool spansLines(const JsonNode& node) const {
        return m_text.substr(node.begin, node.end - node.begin).find('\n') != std::string::npos;
    }

    // What an object's members are indented by, beyond the object's own
    // line: found at the first object whose first member stands on a line
    // of its own. Four spaces when none does.
    std::string detectUnit() const {
        // A queue of objects, searched level by level, so the outermost indented object decides.
        // It grows during the loop, hence the index; `object` refers to the node itself and
        // survives the growth. Arrays are not entered.
        std::vector<const JsonNode*> objects{&m_root};
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const JsonNode& object = *objects[i];
            if (!object.members.empty() && onItsOwnLine(object.members[0].keyBegin)) {
                const std::string own = LineIndent(object.begin);
                const std::string inner = LineIndent(object.members[0].keyBegin);
                // The member's indent has to extend the object's own, or the difference would not
                // be a unit: two spaces outside and six inside give four. An object that fails
                // this is passed over and the search goes on.
                if (inner.size() > own.size() && inner.compare(0, own.size(), own) == 0)
                    return inner.substr(own.size());
            }
            for (const JsonMember& member : object.members)
                if (member.value.kind == JsonNode::Kind::Object)
                    objects.push_back(&member.value);
        }
        return "    ";
    }

    std::optional<std::string> detectColon(const JsonNode& object) const {
        if (object.members.empty())
            return std::nullopt;
        return ColonOf(object.members.front());
    }

    // Takes the layout from the object's present members: new lines if the object spans lines,
    // else the same line. The text goes in right behind the last value, so the blanks and the
    // brace after it stay where they are.
    void addMembers(const JsonNode& object,
                    const std::vector<NewMember>& members) {
        const std::string own = LineIndent(object.begin);
        if (object.members.empty()) {
            // With no member to follow, the braces are replaced by an object spread over lines. A
            // new manifest takes this path, its root being empty.
            NewValue value = Object(false);
            value.members = members;
            Replace(object, Render(value, own));
            return;
        }
        const JsonMember& last = object.members.back();
        const bool overLines = spansLines(object);
        // A last member that shares its line with others gives no indent to copy, so one unit
        // beyond the object's own line is used.
        const std::string indent =
            onItsOwnLine(last.keyBegin) ? LineIndent(last.keyBegin) : own + m_unit;
        const std::string colon = ColonOf(last);
        std::string text;
        for (const auto& [key, value] : members) {
            text += overLines ? "," + m_newline + indent : ", ";
            // In an object on one line the added value has to be flattened as well, or an effect
            // object would break the line.
            text += Quoted(key) + colon +
                    (overLines ? Render(value, indent) : Render(OnOneLine(value), own));
        }
        ReplaceRange(last.value.end, last.value.end, std::move(text));
    }

    std::string_view m_text;
    const JsonNode& m_root;
    std::string m_newline;
    std::string m_unit;
    std::string m_colon;
    // Offsets refer to m_text, which is not changed while edits are gathered.
    std::vector<Edit> m_edits;
    // Grouped by node address, in the order of the first addition to each object; within a group
    // the keys keep the order of the calls.
    std::vector<std::pair<const JsonNode*, std::vector<NewMember>>> m_adds;
};

// SingleCycle and Trail are yes or no; the other keys are words, where a null word stands for no
// animation and is written as JSON null.
std::string ChoiceText(ChoiceKey key, const ChoiceValue& value) {
    if (key == ChoiceKey::SingleCycle || key == ChoiceKey::Trail)
        return value.truth ? "true" : "false";
    return value.word == nullptr ? "null" : Quoted(value.word);
}

using Words = std::vector<std::pair<ChoiceKey, ChoiceValue>>;

// The choice keys that say `flags` over the flags `start` the words apply
// to: the keys in `kept`, those whose part differs from `start`, or all four
// with `every`. None when words cannot say the flags (bits no choice sets, a
// style or animation no single word names).
std::optional<Words> WordsFor(DWORD start, DWORD flags, const std::array<bool, 4>& kept,
                              bool every) {
    Words words;
    // The flags a reader would arrive at by applying the words chosen so far to `start`.
    DWORD said = start;
    for (std::size_t k = 0; k < std::size(kChoiceKeys); ++k) {
        const auto key = ChoiceKey(k);
        if (!kept[k] && !every && SameChoice(start, flags, key))
            continue;
        const std::optional<ChoiceValue> value = ChoiceValueOf(flags, key);
        if (!value)
            return std::nullopt;
        said = ApplyChoiceValue(said, key, *value);
        words.emplace_back(key, *value);
    }
    // Catches what the comparison by key cannot: a bit outside the four choices that differs
    // between `start` and `flags` is still different here, so the number has to be written. If
    // `start` equals `flags` and no key is asked for, the result is an empty list, not nullopt.
    if (said != flags)
        return std::nullopt;
    return words;
}

// Whether `a` and `b` name one folder, as written (no links followed).
bool SameFolder(const std::string& a, const std::string& b) {
    const auto normal = [](const std::string& folder) {
        std::error_code error;
        std::filesystem::path path =
            std::filesystem::absolute(platform::NativePath(folder.empty() ? "." : folder), error)
                .lexically_normal();
        // A path ending in a separator has an empty file name, and "." made absolute normalizes to
        // such a path. Dropping the separator makes "/m/" and "/m" compare equal; a bare root has
        // no relative part and is left alone.
        if (!path.has_filename() && path.has_relative_path())
            path = path.parent_path();
        return path;
    };
    return normal(a) == normal(b);
}

std::string NumberText(std::int64_t value) {
    return std::to_string(value);
}

// Decides what is written for a component or an effect, while Editor decides where and in what
// layout. The const methods still change the editor, which is held by reference. `moved` says that
// the manifest goes to another folder than it was read from, so unchanged picture names need
// storing again.
class ManifestEdit {
public:
    ManifestEdit(Editor& editor, const ManifestWriteOptions& options, bool moved)
        : m_editor(editor), m_options(options), m_moved(moved) {}

    NewValue ComponentValue(const stylefile::StyleComponent& row, const std::string& value,
                            const ConversionOptions& options) const {
        // Stored paths depend on the target folder; other texts are kept as they are.
        const std::string stored = row.IsPath() ? StoredPath(value, m_options.baseDir) : value;
        // A text, or a component left out, has no file to convert.
        if (!row.IsPath() || value.empty())
            return Scalar(Quoted(stored));
        return SourceValue(stored, options);
    }

    // A stored path, with its options in the object form when it has some.
    static NewValue SourceValue(const std::string& stored, const ConversionOptions& options) {
        if (options.Empty())
            return Scalar(Quoted(stored));
        // On one line even in a manifest spread over lines: {"source": "a.png", "dither": true}.
        // Only options that are set are written, so an unset one stays unset when read back.
        NewValue object = Object(true);
        object.members.emplace_back(kSourceKey, Scalar(Quoted(stored)));
        // The option's value is the index into its word table, so the table must keep the order of
        // the enumeration; "fit" works the same way.
        if (options.rgb)
            object.members.emplace_back("rgb", Scalar(Quoted(kRgbWords[int(*options.rgb)])));
        if (options.fit)
            object.members.emplace_back("fit", Scalar(Quoted(kFitWords[int(*options.fit)])));
        if (options.dither)
            object.members.emplace_back("dither", Scalar(*options.dither ? "true" : "false"));
        if (options.matte) {
            char rgb[8];
            // The mask limits the number to six digits, which with the ending zero fit the buffer;
            // 0xFF00 gives "00FF00".
            std::snprintf(rgb, sizeof rgb, "%06X", unsigned(*options.matte & 0xFFFFFF));
            object.members.emplace_back("matte", Scalar(Quoted(rgb)));
        }
        if (options.threshold)
            object.members.emplace_back("threshold", Scalar(NumberText(*options.threshold)));
        return object;
    }

    // An empty name and the standard name are not paths: made relative or absolute, they would
    // lose their meaning.
    bool IsPictureFile(const EffectSettings& row) const {
        return !row.fileName.empty() && row.fileName != effects::kStandardFileName;
    }

    std::string StoredFile(const EffectSettings& row) const {
        return IsPictureFile(row) ? StoredPath(row.fileName, m_options.baseDir) : row.fileName;
    }

    // Conversion options are written for picture files alone; the other names are stored as plain
    // text.
    NewValue FileValue(const EffectSettings& row, const ConversionOptions& options) const {
        return IsPictureFile(row) ? SourceValue(StoredFile(row), options)
                                  : Scalar(Quoted(row.fileName));
    }

    // A new effect object: the columns of `row` that differ from `was`.
    NewValue NewEffect(const EffectSettings& row, const EffectSettings& was,
                       const ConversionOptions& options, const ConversionOptions& wasOptions,
                       DWORD start) const {
        const bool all = m_options.allEffects;
        NewValue object = Object(false);
        // The options live inside the value of the file key, so a change to them alone writes the
        // key too.
        if (all || row.fileName != was.fileName || options != wasOptions)
            object.members.emplace_back(kEffectFileKey, FileValue(row, options));
        if (all || row.flags != was.flags) {
            // The object is new and has no words to keep, hence the empty `kept`. The words build
            // on `start`, not on `was`; when they cannot give the flags, the number is written
            // instead.
            if (const std::optional<Words> words = WordsFor(start, row.flags, {}, all)) {
                for (const auto& [key, value] : *words)
                    object.members.emplace_back(kChoiceKeys[int(key)],
                                                Scalar(ChoiceText(key, value)));
            } else {
                object.members.emplace_back("flags", Scalar(NumberText(row.flags)));
            }
        }
        for (const EffectColumn& column : kEffectColumns) {
            // The flags column is told by its address and skipped, as the flags were written
            // above.
            if (&column != &kEffectColumns[kFlagsColumn] &&
                (all || column.get(row) != column.get(was)))
                object.members.emplace_back(column.key, Scalar(NumberText(column.get(row))));
        }
        return object;
    }

    // Changes what differs in an effect object that the manifest had.
    void EditEffect(const JsonNode& node, const EffectSettings& row, const EffectSettings& was,
                    const ConversionOptions& options, const ConversionOptions& wasOptions,
                    DWORD start) const {
        const bool all = m_options.allEffects;
        const bool sameOptions = options == wasOptions;
        // After a move even an unchanged picture name counts as changed, since its relative path
        // starts from another folder.
        const bool fileChanged =
            row.fileName != was.fileName || !sameOptions || (m_moved && IsPictureFile(row));
        if (const JsonMember* file = node.Find(kEffectFileKey)) {
            const JsonMember* source = file->value.Find(kSourceKey);
            // With the options unchanged, replacing just the source text keeps the object's other
            // keys and spacing. Otherwise the whole value is rendered again.
            if (fileChanged && source != nullptr && sameOptions && IsPictureFile(row))
                m_editor.Replace(source->value, Quoted(StoredFile(row)));
            else if (fileChanged)
                m_editor.Replace(file->value, m_editor.Render(FileValue(row, options),
                                                              m_editor.LineIndent(file->keyBegin)));
        } else if (all || fileChanged) {
            m_editor.Add(node, kEffectFileKey, FileValue(row, options));
        }
        editFlags(node, row.flags, was.flags, start);
        for (const EffectColumn& column : kEffectColumns) {
            if (&column == &kEffectColumns[kFlagsColumn])
                continue;
            // A column that is present and unchanged keeps its spelling, even when every column is
            // asked for; asking for them adds the missing ones.
            const bool changed = column.get(row) != column.get(was);
            if (const JsonMember* member = node.Find(column.key)) {
                if (changed)
                    m_editor.Replace(member->value, NumberText(column.get(row)));
            } else if (all || changed) {
                m_editor.Add(node, column.key, Scalar(NumberText(column.get(row))));
            }
        }
    }

private:
    void editFlags(const JsonNode& node, DWORD flags, DWORD was, DWORD start) const {
        // Where the object has a "flags" number, that number alone is updated and choice words
        // beside it are left as they are.
        if (const JsonMember* member = node.Find("flags")) {
            if (flags != was)
                m_editor.Replace(member->value, NumberText(flags));
            return;
        }
        // Both arrays are indexed by ChoiceKey, in the order of kChoiceKeys.
        std::array<const JsonMember*, 4> given{};
        std::array<bool, 4> kept{};
        for (std::size_t k = 0; k < given.size(); ++k) {
            given[k] = node.Find(kChoiceKeys[k]);
            kept[k] = given[k] != nullptr;
        }
        const bool anyGiven = std::find(kept.begin(), kept.end(), true) != kept.end();
        // Unchanged flags need no edit, unless every column is asked for and the object says
        // nothing about its flags yet.
        if (flags == was && (anyGiven || !m_options.allEffects))
            return;
        if (const std::optional<Words> words = WordsFor(start, flags, kept, m_options.allEffects)) {
            for (const auto& [key, value] : *words) {
                const JsonMember* member = given[int(key)];
                // The list also holds words the object already has. Those are rewritten only if
                // their part of the flags changed, so an untouched word stays as typed.
                if (member == nullptr)
                    m_editor.Add(node, kChoiceKeys[int(key)], Scalar(ChoiceText(key, value)));
                else if (!SameChoice(flags, was, key))
                    m_editor.Replace(member->value, ChoiceText(key, value));
            }
            return;
        }
        // Words cannot say these flags: the first word becomes "flags" and
        // the others go.
        if (!anyGiven) {
            m_editor.Add(node, "flags", Scalar(NumberText(flags)));
            return;
        }
        bool first = true;
        // Goes by the order in the text, not by key. The first word found turns into "flags" and
        // stays as a member, so each later one has a member before it, as Remove requires.
        for (std::size_t i = 0; i < node.members.size(); ++i) {
            // Has to be a reference: the member is looked up in `given` by its address.
            const JsonMember& member = node.members[i];
            if (std::find(given.begin(), given.end(), &member) == given.end())
                continue;
            if (first) {
                m_editor.ReplaceRange(member.keyBegin, member.value.end,
                                      Quoted("flags") + m_editor.ColonOf(member) +
                                          NumberText(flags));
                first = false;
            } else {
                m_editor.Remove(node, i);
            }
        }
    }

    Editor& m_editor;
    const ManifestWriteOptions& m_options;
    bool m_moved;
};

} // namespace

// Works on the spelling of the paths and follows no links. With the folder /m, "/m/img/a.png" is
// stored as "img/a.png", while "/n/a.png" would need a leading ".." and stays absolute.
std::string StoredPath(const std::string& path, const std::string& baseDir) {
    namespace fs = std::filesystem;
    if (path.empty() || baseDir.empty())
        return path;
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::NativePath(path), error).lexically_normal();
    fs::path base = fs::absolute(platform::NativePath(baseDir), error).lexically_normal();
    if (error)
        return path;
    // Drops a trailing separator, so "/m/" is treated as "/m"; a root folder is kept whole.
    if (!base.has_filename() && base.has_parent_path() && base != base.root_path())
        base = base.parent_path();
    const fs::path relative = absolute.lexically_relative(base);
    // An empty result means that no relative path exists, as between two drives, and "." is the
    // folder itself; both are stored absolute.
    const bool under = !relative.empty() && relative != "." && *relative.begin() != ".." &&
                       !relative.is_absolute();
    // A path under the folder is stored with '/', so that the manifest reads
    // on every system; any other as this system spells it.
    return under ? platform::Utf8GenericPath(relative) : platform::Utf8Path(absolute);
}

std::string WriteManifest(const StyleManifest& manifest, const ManifestWriteOptions& options) {
    // The line feed lies outside the object, so it survives the edits and ends the new manifest.
    static constexpr std::string_view kNewText = "{}\n";
    const StyleManifest defaults = StyleManifest::Defaults();
    // Declared at this level because the editor refers to it until Result returns.
    JsonNode newRoot;
    LayoutProblem unused;
    const ManifestDocument* original = options.original;
    if (original == nullptr)
        ScanLayout(kNewText, newRoot, unused);
    const std::string_view text = original != nullptr ? std::string_view(original->text) : kNewText;
    const JsonNode& root = original != nullptr ? original->root : newRoot;
    // The values to compare with: what the document held when it was read, or the defaults for a
    // new manifest.
    const StyleManifest& read = original != nullptr ? original->read : defaults;

    // Saved into another folder, the relative paths of the text would name
    // other files: every path is stored anew.
    const bool moved = original != nullptr && !options.baseDir.empty() &&
                       !SameFolder(original->baseDir, options.baseDir);
    Editor editor(text, root);
    const ManifestEdit edit(editor, options, moved);
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const std::size_t index = ComponentIndex(row);
        const std::string& value = manifest.fields.*row.member;
        const ConversionOptions& conversion = manifest.conversions[index];
        const bool sameOptions = conversion == read.conversions[index];
        const bool changed = value != read.fields.*row.member || !sameOptions ||
                             (moved && row.IsPath() && !value.empty());
        const JsonMember* member = root.Find(row.manifestKey);
        if (member == nullptr) {
            // A new manifest gets every component, even one equal to its default; one that was
            // read gets a missing key only when its value changed or its path has to be stored
            // anew.
            if (changed || original == nullptr)
                editor.Add(root, row.manifestKey, edit.ComponentValue(row, value, conversion));
            continue;
        }
        if (!changed)
            continue;
        const JsonMember* source = member->value.Find(kSourceKey);
        // Keeps the object form and replaces the path inside it. An emptied path has no file to
        // convert, so it falls through and the whole value becomes an empty text.
        if (source != nullptr && sameOptions && !value.empty()) {
            editor.Replace(source->value, Quoted(StoredPath(value, options.baseDir)));
            continue;
        }
        editor.Replace(member->value, editor.Render(edit.ComponentValue(row, value, conversion),
                                                    editor.LineIndent(member->keyBegin)));
    }

    const JsonMember* effectsMember = root.Find("effects");
    const JsonNode* effectsNode = effectsMember != nullptr ? &effectsMember->value : nullptr;
    // Gathers effects while the text has no "effects" object, as Editor can add only to a node
    // that exists.
    NewValue newEffects = Object(false);
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const std::string name = effects::EffectTable.name[i];
        const EffectSettings& row = manifest.effects[std::size_t(i)];
        const EffectSettings& was = read.effects[std::size_t(i)];
        // Words in a manifest apply to the table's start flags, so these are the base even when
        // the manifest read had other flags.
        const DWORD start = defaults.effects[std::size_t(i)].flags;
        const ConversionOptions& picture = manifest.effectConversions[std::size_t(i)];
        const ConversionOptions& wasPicture = read.effectConversions[std::size_t(i)];
        const JsonMember* given = effectsNode != nullptr ? effectsNode->Find(name) : nullptr;
        if (given != nullptr) {
            edit.EditEffect(given->value, row, was, picture, wasPicture, start);
            continue;
        }
        if (row == was && picture == wasPicture && !options.allEffects)
            continue;
        NewValue object = edit.NewEffect(row, was, picture, wasPicture, start);
        if (effectsNode != nullptr)
            editor.Add(*effectsNode, name, std::move(object));
        else
            newEffects.members.emplace_back(name, std::move(object));
    }
    // Added after the components, which puts it last in the root; with no effect to write, the key
    // is left out.
    if (!newEffects.members.empty())
        editor.Add(root, "effects", std::move(newEffects));
    return editor.Result();
}

bool WriteManifestFile(const std::string& path, const StyleManifest& manifest,
                       const ManifestWriteOptions& options, std::string& error) {
    return WriteManifestText(path, WriteManifest(manifest, options), error);
}

bool WriteManifestText(const std::string& path, const std::string& text, std::string& error) {
    platform::OutputFile file;
    std::string reason;
    bool written = file.Open(path, stylefile::OutputFileRule);
    if (written) {
        // Binary mode keeps the line ends as the editor chose them; text mode on Windows would
        // turn LF into CR LF.
        std::FILE* stream = platform::OpenDescriptorStream(file.Descriptor(), "wb", &reason);
        written = stream != nullptr;
        if (written) {
            written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
            // fclose comes first in the condition so that the stream is closed even after a short
            // write. Buffered data may reach the disk only here, so its result counts as part of
            // the write.
            written = std::fclose(stream) == 0 && written;
            if (!written)
                reason = "cannot be written";
        }
        // Reached with `written` false after a failed write, and then Commit is not called.
        written = written && file.Commit();
    }
    if (!written) {
        // `reason` is set by the stream steps; when it is empty, the failure came from Open or
        // Commit and the file's own error is used.
        error = path + ": cannot write the manifest: " + (reason.empty() ? file.Error() : reason);
        return false;
    }
    return true;
}

} // namespace manifest

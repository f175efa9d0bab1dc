/*
 * Runs the diff and dump commands. RunCompareCommand picks one by the first word, and both load
 * their operands through LoadInput into a StyleSnapshot. diff hands two snapshots to
 * CompareStyles, writes the pictures if a folder was given, and only then prints the changes, as
 * lines through PrintChange or as one JSON document through ChangeJson. dump walks a single
 * snapshot and prints each element by its kind. Failures go through Trouble, whose status 2 keeps
 * them apart from 1, which means a difference.
 */
#include "DiffCommand.h"

#include "CompiledInput.h"
#include "images/ImageFiles.h"
#include "reading/StyleDiff.h"
#include "platform/CodePage.h"
#include "platform/DeviceContext.h"
#include "platform/FilePath.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <system_error>

namespace tools {

namespace {

using Json = nlohmann::ordered_json;
using reading::ChangeKind;
using reading::ElementChange;
using reading::SnapshotElement;
using reading::SnapshotKind;

constexpr char kProgram[] = "tessaly-style: ";
constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;

std::string SizeText(std::uint64_t size) { return std::to_string(size) + " bytes"; }

std::string Described(const SnapshotElement& element) {
    return element.kind == SnapshotKind::Storage ? "storage" : SizeText(element.size);
}

// Joins the fields into one line such as "width 16 -> 32, height 16 -> 24". No fields give an
// empty string, which the callers test to choose other words.
std::string FieldLine(const std::vector<reading::FieldChange>& fields) {
    std::string line;
    for (const reading::FieldChange& field : fields)
        line += (line.empty() ? "" : ", ") + field.name + " " + field.before + " -> " + field.after;
    return line;
}

// Uses only the side that has the element: `b` for an added one, `a` for a removed one. Both are
// dereferenced once the kind says that both exist, so a new ChangeKind needs its own case before
// that point.
void PrintChange(const ElementChange& change, std::ostream& out) {
    switch (change.kind) {
    case ChangeKind::Added:
        out << "added: " << change.b->path << " (" << Described(*change.b) << ")\n";
        return;
    case ChangeKind::Removed:
        out << "removed: " << change.a->path << " (" << Described(*change.a) << ")\n";
        return;
    case ChangeKind::KindChanged:
        out << "changed: " << change.a->path << " is a "
            << (change.b->kind == SnapshotKind::Storage ? "storage" : "stream") << " now\n";
        return;
    case ChangeKind::Changed:
        break;
    }
    const SnapshotElement& a = *change.a;
    const SnapshotElement& b = *change.b;
    if (a.kind == SnapshotKind::Info) {
        // The part before the first slash names the effect: "A/B" gives "A". Without a slash, find
        // gives npos and the whole path is kept.
        const std::string effect = a.path.substr(0, a.path.find('/'));
        // Without two readable records there are no fields to compare, so the line tells the state
        // of each side instead.
        if (!change.infoReadable)
            out << effect << ": Info " << (a.info ? "readable" : "unreadable") << " -> "
                << (b.info ? "readable" : "unreadable") << '\n';
        else
            out << effect << ": "
                << (change.info.empty() ? "the same values, written differently" : FieldLine(change.info))
                << '\n';
        return;
    }
    // Only the second size carries the unit: "(10 -> 12 bytes)".
    out << "changed: " << a.path << " (" << a.size << " -> " << SizeText(b.size) << ")\n";
    // The two name lines are added here; the JSON form carries `textDiff` without them.
    if (!change.textDiff.empty())
        out << "--- a/" << a.path << "\n+++ b/" << b.path << '\n' << change.textDiff;
    // Gives for example "  width 16 -> 32; 40 of 256 pixels differ". When no count was made,
    // `pixelsNote` takes its place.
    if (a.kind == SnapshotKind::Picture && a.bytes && b.bytes) {
        const std::string header = FieldLine(change.header);
        out << "  " << (header.empty() ? "" : header + "; ")
            << (change.pixelsDiffering ? std::to_string(*change.pixelsDiffering) + " of " +
                                             std::to_string(change.pixelsTotal) + " pixels differ"
                                       : change.pixelsNote)
            << '\n';
    }
}

Json ChangeJson(const ElementChange& change) {
    // Indexed by the numeric value of ChangeKind, so the order here must follow the order of that
    // enum.
    static constexpr const char* kKinds[] = {"added", "removed", "changed", "kind"};
    Json entry = {{"element", change.Path()}, {"change", kKinds[int(change.kind)]}};
    // An added or removed element lacks one side, so the entry ends before the pairs below, which
    // read both.
    if (change.kind != ChangeKind::Changed)
        return entry;
    entry["size"] = {change.a->size, change.b->size};
    entry["sha256"] = {change.a->sha256, change.b->sha256};
    if (!change.textDiff.empty())
        entry["diff"] = change.textDiff;
    // Fields become an object of [before, after] pairs. It may be empty, when the bytes differ but
    // no value does; the key is left out altogether when the records could not be compared.
    if (change.a->kind == SnapshotKind::Info && change.infoReadable) {
        Json fields = Json::object();
        for (const reading::FieldChange& field : change.info)
            fields[field.name] = {field.before, field.after};
        entry["info"] = fields;
    }
    if (change.a->kind == SnapshotKind::Picture && change.a->bytes && change.b->bytes) {
        Json fields = Json::object();
        for (const reading::FieldChange& field : change.header)
            fields[field.name] = {field.before, field.after};
        entry["header"] = fields;
        if (change.pixelsDiffering)
            entry["pixelsDiffering"] = *change.pixelsDiffering;
    }
    return entry;
}

bool WritePng(const reading::Pixels& pixels, const std::string& path, std::string& error) {
    // A copy, since the diff is const and its pixels lack the alpha byte. Setting the top byte
    // makes each one opaque: 0x00123456 becomes 0xFF123456. The surface points into this copy,
    // which must outlive the write.
    std::vector<std::uint32_t> argb = pixels.rgb;
    for (std::uint32_t& pixel : argb)
        pixel |= 0xFF000000;
    const platform::PixelSurface surface{argb.data(), pixels.width, pixels.height, pixels.width};
    return images::WritePngFile(surface, path, error);
}

// Each changed picture's before, after and difference into `folder`.
bool WriteImages(const reading::StyleDiff& diff, const std::string& folder, std::string& error) {
    for (const ElementChange& change : diff.changes) {
        // `difference` is the mark of a picture to write; `before` and `after` are dereferenced
        // below on the strength of it.
        if (!change.difference)
            continue;
        std::string name = change.Path();
        // A slash left in the name would point into a subfolder; "A/B" gives "A-B-before.png" and
        // its two companions.
        for (char& c : name)
            c = c == '/' ? '-' : c;
        const std::filesystem::path base = platform::NativePath(folder);
        const auto file = [&](const char* suffix) {
            return platform::Utf8Path(base / platform::NativePath(name + suffix));
        };
        // Stops at the first failure, with `error` set by the writer; pictures written before it
        // stay in the folder.
        if (!WritePng(*change.before, file("-before.png"), error) ||
            !WritePng(*change.after, file("-after.png"), error) ||
            !WritePng(*change.difference, file("-difference.png"), error))
            return false;
    }
    return true;
}

int Trouble(const std::string& message, std::ostream& err) {
    err << kProgram << message << '\n';
    return kExitTrouble;
}

// Options and operands may come in any order. Nothing reaches `out` until loading, comparing and
// writing the pictures have all succeeded, so a run that ends with status 2 leaves no half report
// there.
int RunDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string imagesFolder;
    std::vector<std::string> operands;
    // Starts at 1, as args[0] is the command word itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--images") {
            // Steps on to the option's value, and refuses the option when it was the last word.
            if (++i == args.size())
                return Trouble("--images needs a folder", err);
            imagesFolder = args[i];
        } else if (args[i].rfind("--images=", 0) == 0) {
            // 9 is the length of "--images=". An empty rest leaves the folder empty, which counts
            // below as no folder asked for.
            imagesFolder = args[i].substr(9);
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Trouble("unknown option \"" + args[i] + "\" for diff (see --help)", err);
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != 2)
        return Trouble("diff needs two styles or manifests: diff A B", err);
    // With an error code is_directory does not throw; a path that cannot be looked up counts as
    // not a folder.
    std::error_code code;
    if (!imagesFolder.empty() && !std::filesystem::is_directory(platform::NativePath(imagesFolder), code))
        return Trouble(imagesFolder + ": not a folder", err);
    reading::StyleSnapshot a, b;
    std::string error;
    if (!LoadInput(operands[0], a, error) || !LoadInput(operands[1], b, error))
        return Trouble(error, err);
    // The flag asks for pictures only when there is a folder to put them in.
    const reading::StyleDiff diff = reading::CompareStyles(a, b, !imagesFolder.empty());
    if (!imagesFolder.empty() && !WriteImages(diff, imagesFolder, error))
        return Trouble(error, err);
    if (json) {
        Json document = {{"a", a.label}, {"b", b.label}, {"changes", Json::array()}};
        for (const ElementChange& change : diff.changes)
            document["changes"].push_back(ChangeJson(change));
        document["same"] = diff.Same();
        out << document.dump(2) << '\n';
    } else {
        for (const ElementChange& change : diff.changes)
            PrintChange(change, out);
    }
    return diff.Same() ? kExitSame : kExitDifferent;
}

// Prints each line behind "  | ". The bytes are Windows-1252 and are turned into UTF-8 first.
void DumpText(const std::string& bytes, std::ostream& out) {
    const std::string text = platform::Windows1252ToUtf8(bytes);
    std::size_t at = 0;
    while (at < text.size()) {
        // With no newline left, npos is cut to the text's size. "a\nb" and "a\nb\n" both give two
        // lines, since a final newline leaves nothing after it to print.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out << "  | " << text.substr(at, end - at) << '\n';
        at = end + 1;
    }
}

void DumpFields(const std::vector<reading::Field>& fields, std::ostream& out) {
    for (const reading::Field& field : fields)
        out << "  " << field.name << ": " << field.value << '\n';
}

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A lone "-" is let through as an operand, as in diff; longer words with a dash are refused as
    // options.
    if (args.size() != 2 || (args[1].size() > 1 && args[1][0] == '-'))
        return Trouble("dump needs one style file or manifest: dump STYLE", err);
    reading::StyleSnapshot snapshot;
    std::string error;
    if (!LoadInput(args[1], snapshot, error))
        return Trouble(error, err);
    for (const SnapshotElement& element : snapshot.elements) {
        if (element.kind == SnapshotKind::Storage) {
            out << element.path << "/\n";
            continue;
        }
        out << element.path << ": " << SizeText(element.size) << ", sha256 " << element.sha256 << '\n';
        // An element without kept bytes has only its size and hash to show.
        if (!element.bytes)
            continue;
        if (element.kind == SnapshotKind::Text || element.kind == SnapshotKind::TextFile)
            DumpText(*element.bytes, out);
        else if (element.kind == SnapshotKind::Info && element.info)
            DumpFields(reading::InfoWords(*element.info), out);
        else if (element.kind == SnapshotKind::Info)
            out << "  unreadable Info record\n";
        else if (element.kind == SnapshotKind::Picture)
            DumpFields(reading::PictureFields(*element.bytes), out);
    }
    return kExitSame;
}

} // namespace

bool RunCompareCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       int& status) {
    if (args.empty() || (args[0] != "diff" && args[0] != "dump"))
        return false;
    try {
        // Running out of memory must not escape as a crash or pass for status 1, so it is told
        // like other trouble. The result is still true, because the command was recognised.
        status = args[0] == "diff" ? RunDiff(args, out, err) : RunDump(args, out, err);
    } catch (const std::bad_alloc&) {
        status = Trouble("out of memory", err);
    }
    return true;
}

} // namespace tools

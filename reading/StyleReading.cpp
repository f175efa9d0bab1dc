/*
 * Lists, extracts, unpacks and verifies style files, each time through a StyleReader opened for
 * that one file. Failures come back as values that carry a message, not as exceptions of this
 * code. Unpacking is the long path: it refuses what a manifest cannot express, plans every name,
 * looks for obstacles in the target folder, and only then writes the component files, the effect
 * pictures, the unknown streams and, last, style.json. The style's texts stay out of the manifest
 * in memory: marks hold their places, and the reader's pieces are streamed in there.
 */
#include "StyleReading.h"

#include "MessageText.h"
#include "effects/EffectTable.h"
#include "manifest/ManifestWriter.h"
#include "manifest/StyleManifest.h"
#include "platform/FilePath.h"
#include "platform/FileStream.h"
#include "platform/Folder.h"
#include "platform/OutputFile.h"
#include "stylefile/StyleReader.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

namespace reading {

namespace {

using cfb::StorageElement;
using stylefile::StyleReader;

constexpr char kManifestName[] = "style.json";
constexpr char kOtherFolder[] = "other";
constexpr char kEffectFolder[] = "effects";

namespace fs = std::filesystem;

ReadFailure Failure(std::string message, std::vector<std::string> details = {}) {
    return ReadFailure{std::move(message), std::move(details)};
}

// Copies `element` into the file `target` ("-": standard output), which
// keeps its old content unless the copy completes.
bool CopyElement(StyleReader& reader, const StorageElement& element, const std::string& target,
                 std::string& error) {
    platform::OutputFile output;
    if (!(target == "-" ? output.OpenStandardOutput()
                        : output.Open(target, stylefile::OutputFileRule))) {
        error = output.ErrorPath() + ": " + output.Error();
        return false;
    }
    std::string reason;
    std::FILE* stream = platform::OpenDescriptorStream(output.Descriptor(), "wb", &reason);
    if (stream == nullptr) {
        error = target + ": " + reason;
        return false;
    }
    // `written` tells a failed write from a failed read: the sink clears it when fwrite takes
    // fewer bytes than it was given, and hands the same answer back to the reader.
    bool written = true;
    const bool read = reader.Read(element, [&](const void* data, std::size_t size) {
        written = std::fwrite(data, 1, size, stream) == size;
        return written;
    });
    if (read && written && !platform::SyncStream(stream))
        written = false;
    // errno is saved at once, because fclose below may change it before the message is made.
    const int writeErrno = errno;
    // fclose flushes what is still buffered, so its failure can mean lost data. It has to come
    // before Commit, which would otherwise put an incomplete file in place.
    if (std::fclose(stream) != 0)
        written = false;
    if (!read) {
        error = reader.Error();
        return false;
    }
    if (!written) {
        error = target + ": " + std::strerror(writeErrno != 0 ? writeErrno : EIO);
        return false;
    }
    if (!output.Commit()) {
        error = output.ErrorPath() + ": " + output.Error();
        return false;
    }
    return true;
}

// A file name for an element name that stays inside its folder: '/', '\',
// control characters and a leading '.' become '_'; an empty result is "_".
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        safe += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    // The '_' goes in front and the dot stays: ".." becomes "_..", and ".x" becomes "_.x".
    if (safe.empty() || safe[0] == '.')
        safe.insert(safe.begin(), '_');
    return safe;
}

// `name` for a line of NAMES.txt: control characters and '\\' escaped C-style.
std::string EscapedName(const std::string& name) {
    // Doubling comes first, so that the backslashes of the escapes stay single: a line feed is
    // written \x0A, while a name that spells out those four characters is written \\x0A, and the
    // two can be told apart.
    std::string doubled;
    for (const char c : name)
        doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return EscapedForMessage(doubled);
}

} // namespace

StyleListing ListStyle(const std::string& path) {
    // A failed listing is returned as far as it got, so `failure` has to be looked at before the
    // other fields.
    StyleListing listing;
    StyleReader reader;
    if (!reader.Open(path)) {
        listing.failure = Failure(reader.Error());
        return listing;
    }
    // A text over kTextReadLimit is listed cut, with its whole size.
    if (!reader.ReadText(stylefile::kStyleComponents[0], listing.description,
                         stylefile::kTextReadLimit, &listing.descriptionSize) ||
        !reader.ReadText(stylefile::kStyleComponents[1], listing.creator, stylefile::kTextReadLimit,
                         &listing.creatorSize)) {
        listing.failure = Failure(reader.Error());
        return listing;
    }
    listing.inflatedSize = reader.InflatedSize();
    listing.majorVersion = reader.Header().majorVersion;
    // A storage is listed with size 0, whatever its own entry says.
    for (const stylefile::ListedElement& listed : reader.Elements()) {
        listing.elements.push_back({listed.path, listed.element->isStorage,
                                    listed.element->isStorage ? 0 : listed.element->size});
    }
    for (const stylefile::EffectInFile& effect : reader.Effects()) {
        StyleListing::Effect& listed = listing.effects.emplace_back();
        listed.name = effects::EffectTable.name[effect.index];
        const auto& elements = reader.Elements();
        // A position in reader.Elements() is also the position in listing.elements, as the loop
        // above adds one entry for each. An effect whose storage is not found there gets the
        // list's size, one past the last index.
        listed.element = std::size_t(std::find_if(elements.begin(), elements.end(),
                                                  [&](const stylefile::ListedElement& e) {
                                                      return e.element == effect.storage;
                                                  }) -
                                     elements.begin());
        listed.info = effect.record;
        listed.builtInPicture = effect.standardBitmap;
    }
    listing.problems = reader.Problems();
    return listing;
}

std::optional<ReadFailure> ExtractElement(const std::string& path, const std::string& element,
                                          const std::string& output) {
    StyleReader reader;
    if (!reader.Open(path))
        return Failure(reader.Error());
    // The element is looked up and checked before the output is opened, so an unknown name or a
    // storage leaves `output` untouched.
    const StorageElement* found = reader.Find(element);
    if (found == nullptr)
        return Failure(path + ": no element \"" + element + "\" (see tessaly-style list)");
    if (found->isStorage) {
        return Failure(path + ": \"" + element +
                       "\" is a storage; name one of its streams, as in \"" + element +
                       "/Bitmap\"");
    }
    std::string error;
    if (!CopyElement(reader, *found, output, error))
        return Failure(error);
    return std::nullopt;
}

namespace {

// Copies `element` into the new file `name` of `folder`.
bool UnpackElement(StyleReader& reader, const StorageElement& element,
                   const platform::Folder& folder, const std::string& name, bool replace,
                   std::string& error) {
    platform::FolderFile file;
    if (!file.Open(folder, name, replace)) {
        error = file.Error();
        return false;
    }
    const bool read = reader.Read(
        element, [&](const void* data, std::size_t size) { return file.Write(data, size); });
    if (!read) {
        error = reader.Error();
        return false;
    }
    // Close is reached only when the read went through, and its failure counts as a failed copy.
    if (!file.Close()) {
        error = file.Error();
        return false;
    }
    return true;
}

// `text` as the inside of a JSON string.
void AppendJsonEscaped(std::string& out, std::string_view text) {
    // Each byte is judged alone, and those of multi-byte UTF-8 characters pass unchanged, so a
    // text may be escaped in pieces cut at any byte with the same result.
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char hex[7];
            std::snprintf(hex, sizeof hex, "\\u%04x", u);
            out += hex;
        } else {
            out += c;
        }
    }
}

// Stands in a manifest's text field while the manifest is made, and is
// replaced by the style's text when style.json is written, piece by piece:
// a text of any size goes to the file without being held in memory.
std::string TextMark(std::size_t row) {
    // The closing \x01 keeps the mark of row 1 from matching inside that of row 10, and the
    // control characters make a clash with ordinary text unlikely.
    return "\x01tessaly-text-" + std::to_string(row) + "\x01";
}

// Names the unpacked folder holds of itself; an element that belongs to no
// style never takes them (compared without regard to case, as some file
// systems compare).
constexpr const char* kReservedNames[] = {"NAMES.txt", kManifestName, kEffectFolder, kOtherFolder};

std::string Lower(std::string text) {
    // The cast matters: std::tolower is undefined for a negative value other than EOF, which a
    // plain char above 0x7F can be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What unpack puts in one of its folders: names of files and of folders.
struct FolderPlan {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// With --force, what stands in the way of the plan in `folder`: links and
// anything else than a regular file where a file goes (or a folder where a
// folder goes), each a problem naming its path.
void CheckInTheWay(const platform::Folder& folder, const FolderPlan& plan,
                   std::vector<std::string>& problems) {
    using Entry = platform::Folder::Entry;
    // Nothing there, or a folder, is no obstacle: UnpackStyle opens the folder when it first needs
    // it.
    for (const std::string& name : plan.folders) {
        const Entry entry = folder.EntryAt(name);
        if (entry == Entry::Link)
            problems.push_back(folder.PathOf(name) +
                               ": a symbolic link stands where a folder goes; it is not followed");
        else if (entry != Entry::None && entry != Entry::Folder)
            problems.push_back(folder.PathOf(name) + ": not a folder");
    }
    // Nothing there, or a regular file, adds no problem; with force the file is then replaced.
    for (const std::string& name : plan.files) {
        const Entry entry = folder.EntryAt(name);
        if (entry == Entry::Link)
            problems.push_back(folder.PathOf(name) +
                               ": a symbolic link stands there; it is neither followed nor "
                               "replaced");
        else if (entry == Entry::Folder)
            problems.push_back(folder.PathOf(name) + ": a folder stands where a file goes");
        else if (entry == Entry::Other)
            problems.push_back(folder.PathOf(name) +
                               ": a FIFO, device or socket stands there; it is neither opened "
                               "nor replaced");
    }
}

} // namespace

UnpackResult UnpackStyle(const std::string& path, const std::string& folder, bool force) {
    UnpackResult result;
    // Returns a copy of the result so far, so a failed unpack still carries its warnings and the
    // names of the files already written. Nothing here removes those files.
    const auto stop = [&result](std::string message, std::vector<std::string> details = {}) {
        result.failure = Failure(std::move(message), std::move(details));
        return result;
    };
    StyleReader reader;
    if (!reader.Open(path))
        return stop(reader.Error());
    // What a manifest cannot say would come back as something else.
    if (!reader.NotWrittenBack().empty())
        return stop(path + ": cannot unpack faithfully:", reader.NotWrittenBack());
    // The rest is copied as the file holds it: compiling gives it back.
    for (const std::string& problem : reader.Problems())
        result.warnings.push_back(problem + " (unpacked as it stands)");
    for (const std::string& inside : reader.UnknownInEffects())
        result.warnings.push_back(inside + " belongs to no style; left out");

    // The plan: every name unpack writes, by folder.
    FolderPlan top, effectFiles, otherFiles;
    // Only rows that name a file are planned; the text rows go into style.json itself. The plan
    // has to give the same names as the writing loops below, or CheckInTheWay would miss one.
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        if (row.IsPath() && reader.Component(row) != nullptr)
            top.files.push_back(std::string(row.label) + row.Extension());
    }
    top.files.push_back(kManifestName);
    for (const stylefile::EffectInFile& effect : reader.Effects()) {
        if (!effect.standardBitmap)
            effectFiles.files.push_back(std::string(effects::EffectTable.name[effect.index]) +
                                        ".bmp");
    }
    // Built-in pictures are only named in the manifest, so a style without a picture of its own
    // plans no effects folder.
    if (!effectFiles.files.empty())
        top.folders.push_back(kEffectFolder);
    std::vector<std::pair<const StorageElement*, std::string>> others; // element, file name
    std::string names;
    if (!reader.Unknown().empty()) {
        top.folders.push_back(kOtherFolder);
        std::set<std::string> used;
        for (const char* reserved : kReservedNames)
            used.insert(Lower(reserved));
        // Names are compared in lower case and lengthened until free: "a/b" gives "a_b", then
        // "A_B" finds that taken and becomes "A_B_". An element called "names.txt" becomes
        // "names.txt_".
        for (const StorageElement* element : reader.Unknown()) {
            std::string safe = SafeFileName(element->name);
            while (!used.insert(Lower(safe)).second)
                safe += "_";
            names += safe + "\t" + EscapedName(element->name) + "\n";
            others.emplace_back(element, safe);
            // A storage is not written, so nothing can stand in its way; its line in NAMES.txt is
            // kept.
            if (!element->isStorage)
                otherFiles.files.push_back(safe);
        }
        otherFiles.files.push_back("NAMES.txt");
    }

    platform::Folder base;
    if (!base.Open(folder, true))
        return stop(folder + ": " + base.Error());
    // Without force the folder is empty from here on, so the checks below matter when force is
    // given.
    if (!base.Names().empty() && !force)
        return stop(folder + ": the folder is not empty (use --force to unpack into it)");
    std::vector<std::string> inTheWay;
    CheckInTheWay(base, top, inTheWay);
    platform::Folder effectFolder, otherFolder;
    for (const auto& [name, sub, plan] : {std::tuple{kEffectFolder, &effectFolder, &effectFiles},
                                          std::tuple{kOtherFolder, &otherFolder, &otherFiles}}) {
        // An absent folder holds no obstacle, and a link or file in its place was already noted by
        // the check of `base`. Only a real folder is opened and searched.
        if (plan->files.empty() || base.EntryAt(name) != platform::Folder::Entry::Folder)
            continue;
        if (!base.OpenFolderAt(name, *sub, false))
            return stop(base.PathOf(name) + ": " + base.Error());
        CheckInTheWay(*sub, *plan, inTheWay);
    }
    // Obstacles from all three plans are gathered and reported together, before the first file is
    // written.
    if (!inTheWay.empty())
        return stop(folder + ": nothing was unpacked; in the way:", inTheWay);

    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    std::string error;
    const fs::path basePath = platform::NativePath(folder);
    for (std::size_t index = 0; index < stylefile::kStyleComponents.size(); ++index) {
        const stylefile::StyleComponent& row = stylefile::kStyleComponents[index];
        if (!row.IsPath()) {
            // The mark is made from the table index, from which the search in the finished JSON
            // builds it again.
            manifest.fields.*row.member = TextMark(index);
            continue;
        }
        const StorageElement* element = reader.Component(row);
        // A component the style lacks keeps the manifest's default.
        if (element == nullptr)
            continue;
        const std::string name = std::string(row.label) + row.Extension();
        if (!UnpackElement(reader, *element, base, name, force, error))
            return stop(error);
        result.written.push_back(base.PathOf(name));
        manifest.fields.*row.member = platform::Utf8Path(basePath / platform::NativePath(name));
    }
    for (const stylefile::EffectInFile& effect : reader.Effects()) {
        manifest::EffectSettings& row = manifest.effects[std::size_t(effect.index)];
        // Assigning through the base class copies the numbers only and leaves the rest of the row
        // alone; fileName is set below.
        static_cast<effects::EffectNumbers&>(row) = *effect.record;
        if (effect.standardBitmap) {
            row.fileName = effects::kStandardFileName;
            continue;
        }
        // Opened for the first picture that needs it, unless the search for obstacles has opened
        // it already.
        if (!effectFolder.IsOpen() && !base.OpenFolderAt(kEffectFolder, effectFolder, true))
            return stop(base.PathOf(kEffectFolder) + ": " + base.Error());
        const std::string name = std::string(effects::EffectTable.name[effect.index]) + ".bmp";
        if (!UnpackElement(reader, *effect.bitmap, effectFolder, name, force, error))
            return stop(error);
        result.written.push_back(effectFolder.PathOf(name));
        row.fileName = platform::Utf8Path(basePath / kEffectFolder / platform::NativePath(name));
    }
    if (!others.empty()) {
        if (!otherFolder.IsOpen() && !base.OpenFolderAt(kOtherFolder, otherFolder, true))
            return stop(base.PathOf(kOtherFolder) + ": " + base.Error());
        for (const auto& [element, safe] : others) {
            if (element->isStorage) {
                result.warnings.push_back(element->name +
                                          " is a storage that belongs to no style; left out");
                continue;
            }
            if (!UnpackElement(reader, *element, otherFolder, safe, force, error))
                return stop(error);
            result.written.push_back(otherFolder.PathOf(safe));
            result.warnings.push_back(element->name + " belongs to no style; written to " +
                                      otherFolder.PathOf(safe) + ", not in the manifest");
        }
        // The list of safe names, as "file<TAB>element name" lines (the name
        // with control characters escaped as \xNN and '\\' as "\\\\").
        platform::FolderFile list;
        if (!list.Open(otherFolder, "NAMES.txt", force) ||
            !list.Write(names.data(), names.size()) || !list.Close())
            return stop(list.Error());
        result.written.push_back(otherFolder.PathOf("NAMES.txt"));
    }

    // style.json, with each text streamed in where its mark stands.
    manifest::ManifestWriteOptions options;
    options.baseDir = folder;
    options.allEffects = true;
    // The manifest comes after the files it names, so a failure above leaves no new style.json
    // that points at missing files.
    const std::string json = manifest::WriteManifest(manifest, options);
    const std::string_view text(json);
    platform::FolderFile manifestFile;
    if (!manifestFile.Open(base, kManifestName, force))
        return stop(manifestFile.Error());
    // The texts' marks in the order the manifest holds them.
    std::vector<std::pair<std::size_t, std::size_t>> marks; // position, row
    // The mark is searched for in its escaped form, as it should stand in the JSON. If the
    // manifest writer escaped \x01 in another way, the search would end in the failure below.
    for (std::size_t index = 0; index < stylefile::kStyleComponents.size(); ++index) {
        if (stylefile::kStyleComponents[index].IsPath())
            continue;
        std::string mark;
        AppendJsonEscaped(mark, TextMark(index));
        const std::size_t found = text.find(mark);
        if (found == std::string_view::npos)
            return stop(manifestFile.Path() + ": the manifest lost its " +
                        stylefile::kStyleComponents[index].label);
        marks.emplace_back(found, index);
    }
    // The table's order need not be the manifest's, and the loop below copies forward only.
    std::sort(marks.begin(), marks.end());
    // `at` is the first byte of the JSON not yet dealt with. The escaped mark of row 3 has 6 + 13
    // + 1 + 6 = 26 bytes: found at 40, it has the JSON copied up to 40, the text put in, and the
    // copying resumed at 66.
    std::size_t at = 0;
    for (const auto& [found, index] : marks) {
        const stylefile::StyleComponent& row = stylefile::kStyleComponents[index];
        manifestFile.Write(text.data() + at, found - at);
        std::string mark;
        AppendJsonEscaped(mark, TextMark(index));
        at = found + mark.size();
        bool nul = false;
        // Reused for every piece, so the memory needed follows the largest piece and not the whole
        // text.
        std::string piece;
        const bool read = reader.ReadTextPieces(row, [&](std::string_view utf8) {
            nul = utf8.find('\0') != std::string_view::npos;
            piece.clear();
            AppendJsonEscaped(piece, utf8);
            return !nul && manifestFile.Write(piece.data(), piece.size());
        });
        if (!read)
            return stop(reader.Error());
        if (nul)
            return stop(path + ": " + row.label +
                        " holds a NUL character, which a manifest cannot carry");
    }
    // The rest after the last mark, or the whole JSON if no row is a text.
    manifestFile.Write(text.data() + at, text.size() - at);
    if (!manifestFile.Close())
        return stop(manifestFile.Error());
    result.written.push_back(manifestFile.Path());
    // Once for every file: they are all on disk before the command succeeds.
    if (!base.SyncAll())
        return stop(folder + ": " + base.Error());
    // Set only after the sync, so a failed result never carries a manifest path.
    result.manifestPath = manifestFile.Path();
    return result;
}

std::vector<VerifiedStyle> VerifyStyles(const std::vector<std::string>& paths) {
    std::vector<VerifiedStyle> verified;
    for (const std::string& path : paths) {
        // Every path gets an entry, in the order given. One that cannot be opened has openError
        // set and no problems, and the rest are still verified. The reference holds because the
        // vector grows only here, once a round.
        VerifiedStyle& style = verified.emplace_back();
        style.path = path;
        StyleReader reader;
        if (!reader.Open(path)) {
            style.openError = reader.Error();
            continue;
        }
        std::vector<std::string>& problems = style.problems;
        if (reader.TrailingBytes() > 0)
            problems.push_back(std::to_string(reader.TrailingBytes()) +
                               " bytes after the end of the zlib stream");
        const cfb::CompoundHeader& header = reader.Header();
        // A sector size is a power of two: shift 9 is 512 bytes, shift 12 is 4096. The mask keeps
        // the shift below 32, as a damaged header may hold a larger number and shifting a 32-bit
        // value that far is undefined.
        if (header.majorVersion != 3 || header.sectorShift != 9)
            problems.push_back("the compound file is version " +
                               std::to_string(header.majorVersion) + " with " +
                               std::to_string(1u << (header.sectorShift & 31)) +
                               "-byte sectors, not version 3 with 512-byte sectors");
        if (header.byteOrder != 0xFFFE)
            problems.push_back("the compound file's byte order mark is wrong");
        for (const std::string& problem : reader.Problems())
            problems.push_back(problem);
    }
    return verified;
}

} // namespace reading

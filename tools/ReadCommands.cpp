#include "ReadCommands.h"

#include "StyleTool.h"
#include "manifest/ManifestWriter.h"
#include "manifest/StyleManifest.h"
#include "platform/FileStream.h"
#include "platform/OutputFile.h"
#include "stylefile/StyleReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <set>
#include <system_error>

namespace tools {

namespace {

using cfb::StorageElement;
using stylefile::StyleReader;

constexpr char kManifestName[] = "style.json";
constexpr char kOtherFolder[] = "other";
constexpr char kEffectFolder[] = "effects";

int ReadFailure(const std::string& message, std::ostream& err) {
    err << "tessaly-style: " << message << '\n';
    return kExitCompileFailed;
}

bool OpenStyle(StyleReader& reader, const std::string& path, std::ostream& err) {
    if (reader.Open(path))
        return true;
    ReadFailure(reader.Error(), err);
    return false;
}

std::string InfoText(const stylefile::EffectInFile& effect) {
    return effect.record ? stylefile::FormatInfoRecord(*effect.record)
                         : std::string("(unreadable)");
}

// Copies `element` into the file `target` ("-": standard output), which
// keeps its old content unless the copy completes.
bool CopyElement(StyleReader& reader, const StorageElement& element, const std::string& target,
                 std::string& error) {
    platform::OutputFile output;
    if (!(target == "-" ? output.OpenStandardOutput() : output.Open(target))) {
        error = output.ErrorPath() + ": " + output.Error();
        return false;
    }
    std::string reason;
    std::FILE* stream = platform::OpenDescriptorStream(output.Descriptor(), "wb", &reason);
    if (stream == nullptr) {
        error = target + ": " + reason;
        return false;
    }
    bool written = true;
    const bool read = reader.Read(element, [&](const void* data, std::size_t size) {
        written = std::fwrite(data, 1, size, stream) == size;
        return written;
    });
    if (read && written && !platform::SyncStream(stream))
        written = false;
    const int writeErrno = errno;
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
    if (safe.empty() || safe[0] == '.')
        safe.insert(safe.begin(), '_');
    return safe;
}

// `name` for a line of NAMES.txt: control characters and '\\' escaped C-style.
std::string EscapedName(const std::string& name) {
    std::string escaped;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (u < 0x20 || u == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QJsonObject ElementJson(const std::string& path, const StorageElement& element) {
    QJsonObject object;
    object.insert(QStringLiteral("path"), QString::fromStdString(path));
    object.insert(QStringLiteral("kind"),
                  element.isStorage ? QStringLiteral("storage") : QStringLiteral("stream"));
    if (!element.isStorage)
        object.insert(QStringLiteral("size"), double(element.size));
    return object;
}

} // namespace

int ListStyle(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    StyleReader reader;
    if (!OpenStyle(reader, path, err))
        return kExitCompileFailed;
    std::string description, creator;
    if (!reader.ReadText(stylefile::kStyleComponents[0], description) ||
        !reader.ReadText(stylefile::kStyleComponents[1], creator))
        return ReadFailure(reader.Error(), err);
    if (json) {
        QJsonObject document;
        document.insert(QStringLiteral("file"), QString::fromStdString(path));
        document.insert(QStringLiteral("inflatedSize"), double(reader.InflatedSize()));
        document.insert(QStringLiteral("description"), QString::fromStdString(description));
        document.insert(QStringLiteral("creator"), QString::fromStdString(creator));
        QJsonArray elements;
        for (const stylefile::ListedElement& listed : reader.Elements())
            elements.append(ElementJson(listed.path, *listed.element));
        document.insert(QStringLiteral("elements"), elements);
        QJsonArray effectList;
        for (const stylefile::EffectInFile& effect : reader.Effects()) {
            QJsonObject object;
            object.insert(QStringLiteral("name"),
                          QString::fromLatin1(effects::EffectTable.name[effect.index]));
            QJsonValue info;
            if (effect.record) {
                const stylefile::InfoRecord& r = *effect.record;
                info = QJsonArray{r.flags, r.dx, r.dy, r.interval, r.width, r.height};
            }
            object.insert(QStringLiteral("info"), info);
            object.insert(QStringLiteral("builtInPicture"), effect.standardBitmap);
            effectList.append(object);
        }
        document.insert(QStringLiteral("effects"), effectList);
        QJsonArray problems;
        for (const std::string& problem : reader.Problems())
            problems.append(QString::fromStdString(problem));
        document.insert(QStringLiteral("problems"), problems);
        out << QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
        return kExitWritten;
    }
    out << path << ": " << reader.InflatedSize() << " bytes inflated, compound file version "
        << reader.Header().majorVersion << '\n';
    out << "  Description: \"" << description << "\"\n  Creator:     \"" << creator << "\"\n";
    for (const stylefile::ListedElement& listed : reader.Elements()) {
        out << "  " << std::left << std::setw(18) << listed.path;
        if (!listed.element->isStorage) {
            out << std::right << std::setw(12) << listed.element->size << " bytes\n";
            continue;
        }
        out << "     storage";
        for (const stylefile::EffectInFile& effect : reader.Effects()) {
            if (effect.storage == listed.element) {
                out << "  Info " << InfoText(effect) << ", picture "
                    << (effect.standardBitmap ? "built in" : "of its own");
            }
        }
        out << '\n';
    }
    for (const std::string& problem : reader.Problems())
        out << "  problem: " << problem << '\n';
    return kExitWritten;
}

int ExtractElement(const std::string& path, const std::string& element, const std::string& output,
                   std::ostream& err) {
    StyleReader reader;
    if (!OpenStyle(reader, path, err))
        return kExitCompileFailed;
    const StorageElement* found = reader.Find(element);
    if (found == nullptr)
        return ReadFailure(path + ": no element \"" + element + "\" (see tessaly-style list)", err);
    if (found->isStorage) {
        return ReadFailure(path + ": \"" + element +
                               "\" is a storage; name one of its streams, as in \"" + element +
                               "/Bitmap\"",
                           err);
    }
    std::string error;
    if (!CopyElement(reader, *found, output, error))
        return ReadFailure(error, err);
    return kExitWritten;
}

int UnpackStyle(const std::string& path, const std::string& folder, bool force, std::ostream& out,
                std::ostream& err) {
    StyleReader reader;
    if (!OpenStyle(reader, path, err))
        return kExitCompileFailed;
    // With any problem the manifest would say something else than the file.
    if (!reader.Problems().empty()) {
        err << "tessaly-style: " << path << ": cannot unpack faithfully:\n";
        for (const std::string& problem : reader.Problems())
            err << "  " << problem << '\n';
        return kExitCompileFailed;
    }
    for (const std::string& inside : reader.UnknownInEffects())
        err << "tessaly-style: warning: " << inside << " belongs to no style; left out\n";
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base(folder);
    if (fs::exists(base, ec) && !fs::is_directory(base, ec))
        return ReadFailure(folder + ": not a folder", err);
    if (fs::is_directory(base, ec) && !fs::is_empty(base, ec) && !force)
        return ReadFailure(folder + ": the folder is not empty (use --force to unpack into it)",
                           err);
    fs::create_directories(base, ec);
    if (ec)
        return ReadFailure(folder + ": " + ec.message(), err);

    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    std::string error;
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        if (!row.IsPath()) {
            std::string text;
            if (!reader.ReadText(row, text))
                return ReadFailure(reader.Error(), err);
            if (text.find('\0') != std::string::npos)
                return ReadFailure(path + ": " + row.label +
                                       " holds a NUL character, which a manifest cannot carry",
                                   err);
            manifest.fields.*row.member = text;
            continue;
        }
        const StorageElement* element = reader.Component(row);
        if (element == nullptr)
            continue;
        const std::string target = (base / (std::string(row.label) + row.Extension())).string();
        if (!CopyElement(reader, *element, target, error))
            return ReadFailure(error, err);
        manifest.fields.*row.member = target;
    }
    for (const stylefile::EffectInFile& effect : reader.Effects()) {
        manifest::EffectSettings& row = manifest.effects[std::size_t(effect.index)];
        const stylefile::InfoRecord& r = *effect.record;
        row.flags = platform::DWORD(r.flags);
        row.dx = r.dx;
        row.dy = r.dy;
        row.interval = platform::DWORD(r.interval);
        row.width = platform::DWORD(r.width);
        row.height = platform::DWORD(r.height);
        if (effect.standardBitmap) {
            row.fileName = effects::kStandardFileName;
            continue;
        }
        fs::create_directories(base / kEffectFolder, ec);
        const std::string target =
            (base / kEffectFolder / (std::string(effects::EffectTable.name[effect.index]) + ".bmp"))
                .string();
        if (!CopyElement(reader, *effect.bitmap, target, error))
            return ReadFailure(error, err);
        row.fileName = target;
    }
    if (!reader.Unknown().empty()) {
        fs::create_directories(base / kOtherFolder, ec);
        std::string names;
        std::set<std::string> used;
        for (const StorageElement* element : reader.Unknown()) {
            std::string safe = SafeFileName(element->name);
            while (!used.insert(safe).second)
                safe += "_";
            names += safe + "\t" + EscapedName(element->name) + "\n";
            if (element->isStorage) {
                err << "tessaly-style: warning: " << element->name
                    << " is a storage that belongs to no style; left out\n";
                continue;
            }
            if (!CopyElement(reader, *element, (base / kOtherFolder / safe).string(), error))
                return ReadFailure(error, err);
            err << "tessaly-style: warning: " << element->name
                << " belongs to no style; written to " << (base / kOtherFolder / safe).string()
                << ", not in the manifest\n";
        }
        platform::OutputFile list;
        // The list of safe names, as "file<TAB>element name" lines (the name
        // with control characters escaped as \xNN and '\\' as "\\\\").
        const std::string listPath = (base / kOtherFolder / "NAMES.txt").string();
        if (!list.Open(listPath))
            return ReadFailure(list.ErrorPath() + ": " + list.Error(), err);
        std::FILE* stream = platform::OpenDescriptorStream(list.Descriptor(), "wb", &error);
        const bool ok = stream != nullptr &&
                        std::fwrite(names.data(), 1, names.size(), stream) == names.size() &&
                        std::fclose(stream) == 0 && list.Commit();
        if (!ok)
            return ReadFailure(listPath + ": cannot be written", err);
    }
    manifest::ManifestWriteOptions options;
    options.baseDir = base.string();
    options.allEffects = true;
    const std::string manifestPath = (base / kManifestName).string();
    if (!manifest::WriteManifestFile(manifestPath, manifest, options, error))
        return ReadFailure(error, err);
    out << manifestPath << '\n';
    return kExitWritten;
}

int VerifyStyles(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
    int status = kExitWritten;
    for (const std::string& path : paths) {
        StyleReader reader;
        if (!reader.Open(path)) {
            out << reader.Error() << '\n';
            status = kExitCompileFailed;
            continue;
        }
        std::vector<std::string> problems;
        if (reader.TrailingBytes() > 0)
            problems.push_back(std::to_string(reader.TrailingBytes()) +
                               " bytes after the end of the zlib stream");
        const cfb::CompoundHeader& header = reader.Header();
        if (header.majorVersion != 3 || header.sectorShift != 9)
            problems.push_back("the compound file is version " +
                               std::to_string(header.majorVersion) + " with " +
                               std::to_string(1u << (header.sectorShift & 31)) +
                               "-byte sectors, not version 3 with 512-byte sectors");
        if (header.byteOrder != 0xFFFE)
            problems.push_back("the compound file's byte order mark is wrong");
        for (const std::string& problem : reader.Problems())
            problems.push_back(problem);
        for (const std::string& problem : problems)
            out << path << ": " << problem << '\n';
        if (!problems.empty())
            status = kExitCompileFailed;
    }
    (void)err;
    return status;
}

} // namespace tools

#include "DiffCommand.h"

#include "manifest/StyleManifest.h"
#include "StyleSnapshot.h"
#include "StyleTool.h"
#include "TextDiff.h"
#include "dib/Dib.h"
#include "platform/CodePage.h"
#include "platform/DeviceContext.h"
#include "platform/DibHeader.h"
#include "platform/ImageFiles.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

namespace tools {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kProgram[] = "tessaly-style: ";
constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;

// ---- Info records in words ----

// An Info record's fields as a reader names them: the flags as the style,
// the animation and the two switches, then the numbers.
struct InfoField {
    std::string name;
    std::string value;
};

std::string WordOf(platform::DWORD flags, const manifest::EffectChoiceWords& words, const char* none) {
    for (const manifest::EffectChoiceWord& word : words) {
        if (effects::EffectChoiceShown(flags, word.choice))
            return word.word;
    }
    return none;
}

std::vector<InfoField> InfoFields(const stylefile::InfoRecord& record) {
    const auto flags = static_cast<platform::DWORD>(record.flags);
    const platform::DWORD known = effects::EFFECT_ANIMATION_MASK | effects::EFFECT_STYLE_MASK |
                                  effects::EFFECT_TRAIL | effects::EFFECT_SINGLE_CYCLE;
    std::vector<InfoField> fields = {
        {"style", WordOf(flags, manifest::kEffectStyleWords, "Pin")},
        {"animation", WordOf(flags, manifest::kEffectAnimationWords, "none")},
        {"singleCycle", flags & effects::EFFECT_SINGLE_CYCLE ? "on" : "off"},
        {"trail", flags & effects::EFFECT_TRAIL ? "on" : "off"},
    };
    if (flags & ~known)
        fields.push_back({"other flags", std::to_string(flags & ~known)});
    fields.push_back({"dx", std::to_string(record.dx)});
    fields.push_back({"dy", std::to_string(record.dy)});
    fields.push_back({"interval", std::to_string(record.interval)});
    fields.push_back({"width", std::to_string(record.width)});
    fields.push_back({"height", std::to_string(record.height)});
    return fields;
}

std::string InfoValue(const std::vector<InfoField>& fields, const std::string& name) {
    for (const InfoField& field : fields) {
        if (field.name == name)
            return field.value;
    }
    return "-";
}

// ---- Pictures ----

// A BMP's file and bitmap header fields, in the order they are shown.
std::vector<InfoField> PictureFields(const std::string& bytes) {
    std::vector<InfoField> fields;
    if (bytes.size() < 14 || bytes.compare(0, 2, "BM") != 0) {
        fields.push_back({"form", "not a BMP file"});
        return fields;
    }
    std::uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 10, 4);
    platform::DibHeader header;
    if (!platform::ParseDibHeader(bytes.data() + 14, bytes.size() - 14, header)) {
        fields.push_back({"form", "a BMP file whose header is cut short"});
        return fields;
    }
    fields = {{"header", std::to_string(header.headerSize) + " bytes"},
              {"width", std::to_string(header.width)},
              {"height", std::to_string(header.height)},
              {"bits", std::to_string(header.bitCount)},
              {"compression", std::to_string(header.compression)},
              {"colours", std::to_string(header.colorCount)},
              {"pixels at", std::to_string(offset)}};
    return fields;
}

// A picture decoded and drawn as pixels, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB
    std::string reason;             // why it could not be decoded
};

Pixels Decode(const std::string& bytes) {
    Pixels pixels;
    std::string reason;
    const platform::HGLOBAL dib =
        dib::DibReadBytes(reinterpret_cast<const platform::BYTE*>(bytes.data()), bytes.size(), &reason);
    if (dib == nullptr) {
        pixels.reason = reason;
        return pixels;
    }
    const void* header = platform::GlobalLock(dib);
    const platform::DibHeader parsed = platform::DibHeaderOf(header);
    platform::GlobalUnlock(dib);
    pixels.width = parsed.width;
    pixels.height = parsed.height < 0 ? -parsed.height : parsed.height;
    platform::Canvas canvas(pixels.width, pixels.height, 0);
    dib::DibDrawAt(canvas.Dc(), 0, 0, pixels.width, pixels.height, dib);
    dib::DibFree(dib);
    const platform::PixelSurface surface = canvas.Pixels();
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x)
            pixels.rgb.push_back(surface.Row(y)[x] & 0xFFFFFF);
    }
    return pixels;
}

// Writes `pixels` (the colours of `width` by `height`) as a PNG.
bool WritePng(std::vector<std::uint32_t> pixels, int width, int height, const std::string& path,
              std::string& error) {
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000;
    const platform::PixelSurface surface{pixels.data(), width, height, width};
    return platform::WritePngFile(surface, path, error);
}

// ---- Comparing ----

struct Options {
    bool json = false;
    std::string imagesFolder; // empty: no pictures written
};

class Comparison {
public:
    Comparison(const Options& options, std::ostream& out) : m_options(options), m_out(out) {}

    // Compares every element; false when a picture could not be written.
    bool Run(const StyleSnapshot& a, const StyleSnapshot& b, std::string& error);
    bool Different() const { return m_different; }
    Json& Document() { return m_document; }

private:
    void removed(const SnapshotElement& element);
    void added(const SnapshotElement& element);
    bool changed(const SnapshotElement& a, const SnapshotElement& b, std::string& error);
    void compareText(const SnapshotElement& a, const SnapshotElement& b, Json& entry);
    void compareInfo(const SnapshotElement& a, const SnapshotElement& b, Json& entry);
    bool comparePicture(const SnapshotElement& a, const SnapshotElement& b, Json& entry,
                        std::string& error);

    const Options& m_options;
    std::ostream& m_out;
    bool m_different = false;
    Json m_document = Json::object();
};

std::string SizeText(std::uint64_t size) { return std::to_string(size) + " bytes"; }

void Comparison::removed(const SnapshotElement& element) {
    m_different = true;
    m_document["changes"].push_back({{"element", element.path}, {"change", "removed"}});
    if (!m_options.json) {
        m_out << "removed: " << element.path
              << (element.kind == SnapshotKind::Storage ? " (storage)" : " (" + SizeText(element.size) + ")")
              << '\n';
    }
}

void Comparison::added(const SnapshotElement& element) {
    m_different = true;
    m_document["changes"].push_back({{"element", element.path}, {"change", "added"}});
    if (!m_options.json) {
        m_out << "added: " << element.path
              << (element.kind == SnapshotKind::Storage ? " (storage)" : " (" + SizeText(element.size) + ")")
              << '\n';
    }
}

void Comparison::compareText(const SnapshotElement& a, const SnapshotElement& b, Json& entry) {
    const std::string diff = UnifiedDiff(platform::Windows1252ToUtf8(*a.bytes),
                                         platform::Windows1252ToUtf8(*b.bytes));
    entry["diff"] = diff;
    if (!m_options.json)
        m_out << "--- a/" << a.path << "\n+++ b/" << b.path << '\n' << diff;
}

void Comparison::compareInfo(const SnapshotElement& a, const SnapshotElement& b, Json& entry) {
    if (!a.info || !b.info) {
        if (!m_options.json) {
            m_out << "  Info " << (a.info ? "readable" : "unreadable") << " -> "
                  << (b.info ? "readable" : "unreadable") << '\n';
        }
        return;
    }
    const std::vector<InfoField> before = InfoFields(*a.info), after = InfoFields(*b.info);
    std::string line;
    Json fields = Json::object();
    for (const InfoField& field : after) {
        const std::string old = InfoValue(before, field.name);
        if (old == field.value)
            continue;
        fields[field.name] = {old, field.value};
        line += (line.empty() ? "" : ", ") + field.name + " " + old + " -> " + field.value;
    }
    for (const InfoField& field : before) {
        if (InfoValue(after, field.name) == "-") {
            fields[field.name] = {field.value, "-"};
            line += (line.empty() ? "" : ", ") + field.name + " " + field.value + " -> -";
        }
    }
    entry["info"] = fields;
    if (!m_options.json) {
        const std::string effect = a.path.substr(0, a.path.find('/'));
        m_out << effect << ": " << (line.empty() ? "the same values, written differently" : line)
              << '\n';
    }
}

bool Comparison::comparePicture(const SnapshotElement& a, const SnapshotElement& b, Json& entry,
                                std::string& error) {
    const std::vector<InfoField> before = PictureFields(*a.bytes), after = PictureFields(*b.bytes);
    std::string line;
    Json fields = Json::object();
    for (const InfoField& field : after) {
        const std::string old = InfoValue(before, field.name);
        if (old != field.value) {
            fields[field.name] = {old, field.value};
            line += (line.empty() ? "" : ", ") + field.name + " " + old + " -> " + field.value;
        }
    }
    entry["header"] = fields;
    const Pixels pa = Decode(*a.bytes), pb = Decode(*b.bytes);
    std::string pixelsLine;
    if (!pa.reason.empty() || !pb.reason.empty()) {
        pixelsLine = "pixels not compared: " + (pa.reason.empty() ? pb.reason : pa.reason);
    } else if (pa.width != pb.width || pa.height != pb.height) {
        pixelsLine = "pixels not compared: the sizes differ";
    } else {
        std::vector<std::uint32_t> difference(pa.rgb.size());
        std::size_t count = 0;
        for (std::size_t i = 0; i < pa.rgb.size(); ++i) {
            const bool differs = pa.rgb[i] != pb.rgb[i];
            count += differs;
            // Differing pixels in red over a faded copy of the first picture.
            const std::uint32_t grey = ((pa.rgb[i] >> 16 & 0xFF) + (pa.rgb[i] >> 8 & 0xFF) + (pa.rgb[i] & 0xFF)) / 3;
            const std::uint32_t faded = 0xC0 + grey / 4;
            difference[i] = differs ? 0xFF0000 : faded << 16 | faded << 8 | faded;
        }
        entry["pixelsDiffering"] = count;
        pixelsLine = std::to_string(count) + " of " + std::to_string(pa.rgb.size()) + " pixels differ";
        if (!m_options.imagesFolder.empty()) {
            std::string name = a.path;
            for (char& c : name)
                c = c == '/' ? '-' : c;
            const std::filesystem::path folder(m_options.imagesFolder);
            if (!WritePng(pa.rgb, pa.width, pa.height, (folder / (name + "-before.png")).string(), error) ||
                !WritePng(pb.rgb, pb.width, pb.height, (folder / (name + "-after.png")).string(), error) ||
                !WritePng(difference, pa.width, pa.height, (folder / (name + "-difference.png")).string(),
                          error))
                return false;
        }
    }
    if (!m_options.json)
        m_out << "  " << (line.empty() ? "" : line + "; ") << pixelsLine << '\n';
    return true;
}

bool Comparison::changed(const SnapshotElement& a, const SnapshotElement& b, std::string& error) {
    if (a.kind == SnapshotKind::Storage && b.kind == SnapshotKind::Storage)
        return true;
    if (a.kind != SnapshotKind::Storage && b.kind != SnapshotKind::Storage && a.sha256 == b.sha256)
        return true;
    m_different = true;
    Json entry = {{"element", a.path}, {"change", "changed"}};
    if (a.kind == SnapshotKind::Storage || b.kind == SnapshotKind::Storage) {
        entry["change"] = "kind";
        m_document["changes"].push_back(entry);
        if (!m_options.json)
            m_out << "changed: " << a.path << " is a " << (b.kind == SnapshotKind::Storage ? "storage" : "stream")
                  << " now\n";
        return true;
    }
    entry["size"] = {a.size, b.size};
    entry["sha256"] = {a.sha256, b.sha256};
    if (!m_options.json && a.kind != SnapshotKind::Info)
        m_out << "changed: " << a.path << " (" << a.size << " -> " << SizeText(b.size) << ")\n";
    bool written = true;
    if (a.bytes && b.bytes) {
        switch (a.kind) {
        case SnapshotKind::Text:
        case SnapshotKind::TextFile:
            compareText(a, b, entry);
            break;
        case SnapshotKind::Info:
            compareInfo(a, b, entry);
            break;
        case SnapshotKind::Picture:
            written = comparePicture(a, b, entry, error);
            break;
        case SnapshotKind::Storage:
        case SnapshotKind::Video:
        case SnapshotKind::Other:
            break;
        }
    }
    m_document["changes"].push_back(entry);
    return written;
}

bool Comparison::Run(const StyleSnapshot& a, const StyleSnapshot& b, std::string& error) {
    m_document["a"] = a.label;
    m_document["b"] = b.label;
    m_document["changes"] = Json::array();
    for (const SnapshotElement& element : a.elements) {
        const SnapshotElement* other = b.Find(element.key);
        if (other == nullptr)
            removed(element);
        else if (!changed(element, *other, error))
            return false;
    }
    for (const SnapshotElement& element : b.elements) {
        if (a.Find(element.key) == nullptr)
            added(element);
    }
    m_document["same"] = !m_different;
    return true;
}

// ---- The commands ----

int Trouble(const std::string& message, std::ostream& err) {
    err << kProgram << message << '\n';
    return kExitTrouble;
}

int RunDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    std::vector<std::string> operands;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            options.json = true;
        } else if (args[i] == "--images") {
            if (++i == args.size())
                return Trouble("--images needs a folder", err);
            options.imagesFolder = args[i];
        } else if (args[i].rfind("--images=", 0) == 0) {
            options.imagesFolder = args[i].substr(9);
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Trouble("unknown option \"" + args[i] + "\" for diff (see --help)", err);
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != 2)
        return Trouble("diff needs two styles or manifests: diff A B", err);
    if (!options.imagesFolder.empty()) {
        std::error_code code;
        if (!std::filesystem::is_directory(options.imagesFolder, code))
            return Trouble(options.imagesFolder + ": not a folder", err);
    }
    StyleSnapshot a, b;
    std::string error;
    if (!LoadSnapshot(operands[0], a, error) || !LoadSnapshot(operands[1], b, error))
        return Trouble(error, err);
    Comparison comparison(options, out);
    if (!comparison.Run(a, b, error))
        return Trouble(error, err);
    if (options.json)
        out << comparison.Document().dump(2) << '\n';
    return comparison.Different() ? kExitDifferent : kExitSame;
}

void DumpText(const std::string& bytes, std::ostream& out) {
    const std::string text = platform::Windows1252ToUtf8(bytes);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out << "  | " << text.substr(at, end - at) << '\n';
        at = end + 1;
    }
}

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 || (args[1].size() > 1 && args[1][0] == '-'))
        return Trouble("dump needs one style file or manifest: dump STYLE", err);
    StyleSnapshot snapshot;
    std::string error;
    if (!LoadSnapshot(args[1], snapshot, error))
        return Trouble(error, err);
    for (const SnapshotElement& element : snapshot.elements) {
        if (element.kind == SnapshotKind::Storage) {
            out << element.path << "/\n";
            continue;
        }
        out << element.path << ": " << SizeText(element.size) << ", sha256 " << element.sha256 << '\n';
        if (!element.bytes)
            continue;
        switch (element.kind) {
        case SnapshotKind::Text:
        case SnapshotKind::TextFile:
            DumpText(*element.bytes, out);
            break;
        case SnapshotKind::Info:
            if (!element.info) {
                out << "  unreadable Info record\n";
                break;
            }
            for (const InfoField& field : InfoFields(*element.info))
                out << "  " << field.name << ": " << field.value << '\n';
            break;
        case SnapshotKind::Picture:
            for (const InfoField& field : PictureFields(*element.bytes))
                out << "  " << field.name << ": " << field.value << '\n';
            break;
        case SnapshotKind::Storage:
        case SnapshotKind::Video:
        case SnapshotKind::Other:
            break;
        }
    }
    return kExitSame;
}

} // namespace

bool RunCompareCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       int& status) {
    if (args.empty() || (args[0] != "diff" && args[0] != "dump"))
        return false;
    try {
        status = args[0] == "diff" ? RunDiff(args, out, err) : RunDump(args, out, err);
    } catch (const std::bad_alloc&) {
        status = Trouble("out of memory", err);
    }
    return true;
}

} // namespace tools

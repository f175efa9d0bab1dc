/*
 * Compares two style snapshots and yields one ElementChange for each element that was added,
 * removed or changed. CompareStyles pairs the elements by key, and Compare settles from kind and
 * SHA-256 whether a pair differs before it picks a closer comparison by kind: a text diff, Info
 * fields, or picture header and pixels. Info records and picture headers are first turned into
 * lists of named values, so that one function, Changed, serves both. The changes point into the
 * two snapshots, which must outlive the result.
 */
#include "StyleDiff.h"

#include "TextDiff.h"
#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "dib/DibToDevice.h"
#include "effects/EffectTable.h"
#include "manifest/StyleManifest.h"
#include "platform/CodePage.h"
#include "platform/DeviceContext.h"

#include <cstring>

namespace reading {

namespace {

std::string WordOf(platform::DWORD flags, effects::EffectChoiceWords words, const char* none) {
    // The first word in the table whose choice the flags show wins, so the table's order matters
    // if two could match.
    for (const effects::EffectChoiceWord& word : words) {
        if (effects::EffectChoiceShown(flags, word.choice))
            return word.word;
    }
    return none;
}

std::string ValueOf(const std::vector<Field>& fields, const std::string& name) {
    // "-" stands for a field the list does not have; Changed relies on it in both directions.
    for (const Field& field : fields) {
        if (field.name == name)
            return field.value;
    }
    return "-";
}

// The fields of `after` whose value differs from `before`'s, then those
// only `before` has.
std::vector<FieldChange> Changed(const std::vector<Field>& before, const std::vector<Field>& after) {
    // When a file that is no BMP becomes one, this loop gives each new field as "-" -> its value,
    // and the second loop gives "form" as "not a BMP file" -> "-".
    std::vector<FieldChange> changes;
    for (const Field& field : after) {
        const std::string old = ValueOf(before, field.name);
        if (old != field.value)
            changes.push_back({field.name, old, field.value});
    }
    for (const Field& field : before) {
        if (ValueOf(after, field.name) == "-")
            changes.push_back({field.name, field.value, "-"});
    }
    return changes;
}

void ComparePictures(ElementChange& change, bool images) {
    // Compare calls this only with both `bytes` present. The header fields come before the
    // decoding, so they are reported even when the pixels cannot be compared.
    change.header = Changed(PictureFields(*change.a->bytes), PictureFields(*change.b->bytes));
    Pixels pa, pb;
    std::string reasonA, reasonB;
    const bool decodedA = DecodePicture(*change.a->bytes, pa, reasonA);
    const bool decodedB = DecodePicture(*change.b->bytes, pb, reasonB);
    if (!decodedA || !decodedB) {
        // When neither decodes, the first picture's reason is given. pixelsDiffering stays empty,
        // which is not the same as a count of 0.
        change.pixelsNote = "pixels not compared: " + (decodedA ? reasonB : reasonA);
        return;
    }
    if (pa.width != pb.width || pa.height != pb.height) {
        change.pixelsNote = "pixels not compared: the sizes differ";
        return;
    }
    Pixels difference{pa.width, pa.height, std::vector<std::uint32_t>(pa.rgb.size())};
    std::size_t count = 0;
    for (std::size_t i = 0; i < pa.rgb.size(); ++i) {
        const bool differs = pa.rgb[i] != pb.rgb[i];
        count += differs;
        // An equal pixel becomes a pale grey: 0x203040 averages (32 + 48 + 64) / 3 = 48, and 0xC0
        // + 48 / 4 = 0xCC gives 0xCCCCCC. The range is 0xC0 to 0xFF, so the red stands out.
        const std::uint32_t grey = ((pa.rgb[i] >> 16 & 0xFF) + (pa.rgb[i] >> 8 & 0xFF) + (pa.rgb[i] & 0xFF)) / 3;
        const std::uint32_t faded = 0xC0 + grey / 4;
        difference.rgb[i] = differs ? 0xFF0000 : faded << 16 | faded << 8 | faded;
    }
    change.pixelsDiffering = count;
    change.pixelsTotal = pa.rgb.size();
    if (images) {
        change.before = std::move(pa);
        change.after = std::move(pb);
        change.difference = std::move(difference);
    }
}

// The change of an element both styles hold, when its bytes differ.
std::optional<ElementChange> Compare(const SnapshotElement& a, const SnapshotElement& b, bool images) {
    const bool storageA = a.kind == SnapshotKind::Storage, storageB = b.kind == SnapshotKind::Storage;
    // A pair of storages is no change; a storage against a stream is reported below as
    // KindChanged, without a look at the content.
    if (storageA && storageB)
        return std::nullopt;
    if (!storageA && !storageB && a.sha256 == b.sha256)
        return std::nullopt;
    ElementChange change;
    change.a = &a;
    change.b = &b;
    if (storageA || storageB) {
        change.kind = ChangeKind::KindChanged;
        return change;
    }
    // The hashes differ but one side's content is not at hand: the change is reported without
    // details.
    if (!a.bytes || !b.bytes)
        return change;
    switch (a.kind) {
    case SnapshotKind::Text:
    case SnapshotKind::TextFile:
        change.textDiff = UnifiedDiff(platform::Windows1252ToUtf8(*a.bytes), platform::Windows1252ToUtf8(*b.bytes));
        break;
    case SnapshotKind::Info:
        change.infoReadable = a.info && b.info;
        if (change.infoReadable)
            change.info = Changed(InfoWords(*a.info), InfoWords(*b.info));
        break;
    case SnapshotKind::Picture:
        ComparePictures(change, images);
        break;
    case SnapshotKind::Storage:
    case SnapshotKind::Video:
    case SnapshotKind::Other:
        break;
    }
    return change;
}

} // namespace

std::vector<Field> InfoWords(const stylefile::InfoRecord& record) {
    const platform::DWORD flags = record.flags;
    const platform::DWORD known = effects::EFFECT_ANIMATION_MASK | effects::EFFECT_STYLE_MASK |
                                  effects::EFFECT_TRAIL | effects::EFFECT_SINGLE_CYCLE;
    std::vector<Field> fields = {
        {"style", WordOf(flags, manifest::kEffectStyleWords, "Pin")},
        {"animation", WordOf(flags, manifest::kEffectAnimationWords, "none")},
        {"singleCycle", flags & effects::EFFECT_SINGLE_CYCLE ? "on" : "off"},
        {"trail", flags & effects::EFFECT_TRAIL ? "on" : "off"},
    };
    // Bits outside the known masks are shown as one decimal number, so a difference in them is not
    // lost.
    if (flags & ~known)
        fields.push_back({"other flags", std::to_string(flags & ~known)});
    // The flags are already spelled out above. Their column is recognised by address, which works
    // because `column` refers to the table's own entry; a copy would never match.
    for (const effects::EffectColumn& column : effects::kEffectColumns) {
        if (&column != &effects::kEffectColumns[effects::kFlagsColumn])
            fields.push_back({column.key, std::to_string(stylefile::InfoValue(column, record))});
    }
    return fields;
}

std::vector<Field> PictureFields(const std::string& bytes) {
    // The BMP file header takes 14 bytes, so the size test keeps the four-byte read at offset 10
    // inside the string; the DIB header follows at 14.
    if (bytes.size() < 14 || bytes.compare(0, 2, "BM") != 0)
        return {{"form", "not a BMP file"}};
    std::uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 10, 4);
    dib::DibHeader header;
    if (!dib::ParseDibHeader(bytes.data() + 14, bytes.size() - 14, header))
        return {{"form", "a BMP file whose header is cut short"}};
    return {{"header", std::to_string(header.headerSize) + " bytes"},
            {"width", std::to_string(header.width)},
            {"height", std::to_string(header.height)},
            {"bits", std::to_string(header.bitCount)},
            {"compression", std::to_string(header.compression)},
            {"colours", std::to_string(header.colorCount)},
            {"pixels at", std::to_string(offset)}};
}

bool DecodePicture(const std::string& bytes, Pixels& pixels, std::string& reason) {
    std::vector<platform::BYTE> packed;
    if (!dib::DibReadPacked(reinterpret_cast<const platform::BYTE*>(bytes.data()), bytes.size(),
                            packed, &reason))
        return false;
    // The reader's DIB is bottom-up under an info header: drawn whole, 1:1.
    const dib::DibHeader parsed = dib::DibHeaderOf(packed.data());
    pixels.width = parsed.width;
    pixels.height = parsed.height;
    platform::Canvas canvas(pixels.width, pixels.height, 0);
    const dib::DibBits view{packed.data(), std::size_t(parsed.bitsOffset),
                            packed.data() + parsed.bitsOffset,
                            packed.size() - std::size_t(parsed.bitsOffset)};
    dib::SetDIBitsToDevice(canvas.Dc(), 0, 0, pixels.width, pixels.height, 0, 0, 0,
                           platform::UINT(pixels.height), view, dib::DIB_RGB_COLORS);
    const platform::PixelSurface surface = canvas.Pixels();
    pixels.rgb.clear();
    // Masking off the top byte leaves the colour alone to be compared: 0xFF203040 is stored as
    // 0x203040.
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x)
            pixels.rgb.push_back(surface.Row(y)[x] & 0xFFFFFF);
    }
    return true;
}

StyleDiff CompareStyles(const StyleSnapshot& a, const StyleSnapshot& b, bool images) {
    StyleDiff diff;
    // Removed and changed elements come in the order of `a`; the added ones follow in the order of
    // `b`.
    for (const SnapshotElement& element : a.elements) {
        const SnapshotElement* other = b.Find(element.key);
        if (other == nullptr) {
            ElementChange removed;
            removed.kind = ChangeKind::Removed;
            removed.a = &element;
            diff.changes.push_back(std::move(removed));
        } else if (std::optional<ElementChange> change = Compare(element, *other, images)) {
            diff.changes.push_back(std::move(*change));
        }
    }
    for (const SnapshotElement& element : b.elements) {
        if (a.Find(element.key) == nullptr) {
            ElementChange added;
            added.kind = ChangeKind::Added;
            added.b = &element;
            diff.changes.push_back(std::move(added));
        }
    }
    return diff;
}

} // namespace reading

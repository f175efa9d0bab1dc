#pragma once
// What differs between two styles, element by element: elements added,
// removed or changed (size, SHA-256), a unified diff of each text, each
// effect's Info field by field, and for pictures the header fields that
// differ and the count of pixels that differ. Elements are matched by their
// path without regard to case, so another writer's element order or letter
// case is no difference.

#include "StyleSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reading {

// A named value ("interval": "100").
struct Field {
    std::string name;
    std::string value;
};

// A named value before and after ("interval": "100" -> "60").
struct FieldChange {
    std::string name;
    std::string before;
    std::string after;
};

// A picture's pixels, top row first, 0xRRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

enum class ChangeKind { Added, Removed, Changed, KindChanged };

struct ElementChange {
    ChangeKind kind = ChangeKind::Changed;
    // The element in the first and in the second style (null when absent).
    const SnapshotElement* a = nullptr;
    const SnapshotElement* b = nullptr;
    std::string textDiff; // a text's unified diff, in UTF-8
    // An Info record's fields in words; `infoReadable` false when either
    // side is not six integers (then `info` is empty).
    std::vector<FieldChange> info;
    bool infoReadable = true;
    // A picture's header fields that differ, and the count of pixels that
    // differ when both decode to the same size (else why not).
    std::vector<FieldChange> header;
    std::optional<std::size_t> pixelsDiffering;
    std::size_t pixelsTotal = 0;
    std::string pixelsNote;
    // With images asked for: both pictures and their difference (differing
    // pixels red over a faded copy of the first).
    std::optional<Pixels> before, after, difference;

    const std::string& Path() const { return (a != nullptr ? a : b)->path; }
};

struct StyleDiff {
    std::vector<ElementChange> changes;
    bool Same() const { return changes.empty(); }
};

// Compares `a` with `b`; with `images`, each changed picture of the same
// size keeps its pixels and their difference.
StyleDiff CompareStyles(const StyleSnapshot& a, const StyleSnapshot& b, bool images = false);

// An Info record's fields in words: the flags as style, animation,
// singleCycle and trail (and any other bits), then dx, dy, interval, width
// and height.
std::vector<Field> InfoWords(const stylefile::InfoRecord& record);

// A BMP file's header fields (header size, width, height, bits,
// compression, colours, pixel offset), or one field saying why it has none.
std::vector<Field> PictureFields(const std::string& bytes);

// The BMP file `bytes` as pixels; false, with `reason`, when it cannot be read.
bool DecodePicture(const std::string& bytes, Pixels& pixels, std::string& reason);

} // namespace reading

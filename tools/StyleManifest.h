#pragma once
// What one run of the batch compiler puts into a style file: the main
// dialog's text members and the twelve effect rows, as values that can be
// checked before anything touches the process-wide effect table.

#include "effects/EffectTable.h"
#include "stylefile/StyleCompiler.h"

#include <array>
#include <string>

namespace tools {

// One effect row's editable columns (the meanings are effects::EffectTable's).
struct EffectSettings {
    platform::DWORD flags = 0;
    platform::LONG dx = 0;
    platform::LONG dy = 0;
    platform::DWORD interval = 0;
    platform::DWORD width = 0;
    platform::DWORD height = 0;
    std::string fileName; // "(Standard)" for the built-in picture, else a path

    bool operator==(const EffectSettings&) const = default;
};

// One text member of StyleFields: how a manifest and the command line name
// it, and whether it is a path (taken relative to where it was given).
struct FieldKey {
    const char* manifestKey; // "itemPics"
    const char* option;      // "--item-pics"
    const char* label;       // "ItemPics", the element's name in the style file
    const char* summary;     // one line for the usage text
    std::string stylefile::StyleFields::*member;
    bool isPath;
};

// The twelve members in the order the style file stores them.
extern const std::array<FieldKey, 12> kFieldKeys;

struct StyleManifest {
    stylefile::StyleFields fields;
    std::array<EffectSettings, effects::EFFECT_COUNT> effects;

    // Empty fields and every effect at the table's start values with the
    // file name "(Standard)", as the main dialog starts. The process-wide
    // effect table is not touched.
    static StyleManifest Defaults();

    // `fields` and the process-wide effect table's rows as they stand (a
    // null file name becomes "").
    static StyleManifest FromEffectTable(const stylefile::StyleFields& fields);

    // Sets the process-wide effect table to these rows, freeing the file
    // names it held.
    void ApplyToEffectTable() const;
};

} // namespace tools

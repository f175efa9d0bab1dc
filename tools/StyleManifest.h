#pragma once
// What one run of the batch compiler puts into a style file: the main
// dialog's text members and the twelve effect rows, as values that can be
// checked before anything touches the process-wide effect table.

#include "effects/EffectTable.h"
#include "stylefile/StyleCompiler.h"
#include "stylefile/StyleLayout.h"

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

struct StyleManifest {
    stylefile::StyleFields fields;
    std::array<EffectSettings, effects::EFFECT_COUNT> effects;

    bool operator==(const StyleManifest&) const = default;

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

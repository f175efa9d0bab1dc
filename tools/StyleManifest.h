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
struct EffectSettings : effects::EffectNumbers {
    std::string fileName; // "(Standard)" for the built-in picture, else a path

    bool operator==(const EffectSettings&) const = default;
};

// The words a manifest's "style" and "animation" keys (and the preview
// command's --style and --animation) take, and the choices they stand for.
struct EffectChoiceWord {
    const char* word;
    effects::EffectChoice choice;
};
using EffectChoiceWords = EffectChoiceWord[3];
inline constexpr EffectChoiceWords kEffectStyleWords = {{"Pin", effects::EffectChoice::Pin},
                                                        {"Bitmap", effects::EffectChoice::Bitmap},
                                                        {"Memory", effects::EffectChoice::Memory}};
inline constexpr EffectChoiceWords kEffectAnimationWords = {
    {"Scroll", effects::EffectChoice::Scroll},
    {"Flip", effects::EffectChoice::Flip},
    {"Zoom", effects::EffectChoice::Zoom}};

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

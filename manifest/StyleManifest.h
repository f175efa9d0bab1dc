#pragma once
// What one run of the batch compiler puts into a style file: the main
// dialog's text members and the twelve effect rows, as values that can be
// checked before anything touches the process-wide effect table.

#include "ComponentSource.h"
#include "effects/EffectTable.h"
#include "stylefile/StyleCompiler.h"
#include "stylefile/StyleLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace manifest {

// One effect row's editable columns and its picture (the meanings are
// effects::EffectTable's); the twelve of them are what a compile takes.
using EffectSettings = effects::EffectRow;

// The words a manifest's "style" and "animation" keys take:
// effects::kEffectStyleWords and effects::kEffectAnimationWords.
using effects::EffectChoiceWord;
using effects::EffectChoiceWords;
using effects::kEffectAnimationWords;
using effects::kEffectStyleWords;

// The keys of an effect object: its picture, then the number columns.
inline constexpr char kEffectFileKey[] = "file";
// The number columns: effects::kEffectColumns, whose keys are the manifest's.
using effects::EffectColumn;
using effects::kEffectColumns;
using effects::kFlagsColumn;

// The editor's choices that an effect object may give instead of "flags",
// each saying one part of the flags in words: "style" (a word of
// kEffectStyleWords), "animation" (a word of kEffectAnimationWords, or null
// for none), "singleCycle" and "trail" (true or false).
enum class ChoiceKey { Style, Animation, SingleCycle, Trail };
inline constexpr const char* kChoiceKeys[] = {"style", "animation", "singleCycle", "trail"};

// One choice key's value: a word (null: the animation's "none"), or a truth.
struct ChoiceValue {
    const char* word = nullptr;
    bool truth = false;
};
// `flags` with the part that `key` names set to `value` (which must be one
// the key takes).
platform::DWORD ApplyChoiceValue(platform::DWORD flags, ChoiceKey key, const ChoiceValue& value);
// The value of `key` that says `flags`' part, or none when no word says it
// (a style with both the Bitmap and the Memory bit, two animation bits).
std::optional<ChoiceValue> ChoiceValueOf(platform::DWORD flags, ChoiceKey key);
// Whether the part that `key` names is the same in `a` and `b`.
bool SameChoice(platform::DWORD a, platform::DWORD b, ChoiceKey key);

struct StyleManifest {
    stylefile::StyleFields fields;
    effects::EffectRows effects;
    // The options of the components given in the object form, by the row's
    // place in stylefile::kStyleComponents; empty for a plain path.
    std::array<ConversionOptions, stylefile::kComponentCount> conversions;
    // The options of each effect's "file" given in the object form, by the
    // effect's index; empty for a plain path and the built-in picture.
    std::array<ConversionOptions, effects::EFFECT_COUNT> effectConversions;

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

    // What `row` is made from: its path and its conversion options.
    ComponentSource SourceOf(const stylefile::StyleComponent& row) const;
    // What effect `index`'s picture is made from ("(Standard)": the built-in
    // one, with no options).
    ComponentSource SourceOfEffect(std::size_t index) const;

    // Takes `saved`'s conversion options for each component and effect
    // picture whose path is the same here and which has none here: a caller
    // that knows only paths (the dialog) keeps the options of the manifest
    // it opened.
    void KeepConversionsOf(const StyleManifest& saved);
};

// The place of `row` in stylefile::kStyleComponents.
std::size_t ComponentIndex(const stylefile::StyleComponent& row);

} // namespace manifest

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

// The keys of an effect object: its picture, then the number columns.
inline constexpr char kEffectFileKey[] = "file";
struct EffectColumn {
    const char* key; // "interval"
    std::int64_t min;
    std::int64_t max;
    std::int64_t (*get)(const effects::EffectNumbers&);
    void (*set)(effects::EffectNumbers&, std::int64_t);
};
inline constexpr std::int64_t kDwordMax = 0xFFFFFFFFLL;
inline constexpr std::int64_t kLongMin = -0x80000000LL;
inline constexpr std::int64_t kLongMax = 0x7FFFFFFFLL;
#define TESSALY_EFFECT_COLUMN(name, min, max, type)                                                \
    EffectColumn {                                                                                 \
#name, min, max,                                                                           \
            [](const effects::EffectNumbers&                                                       \
                   n) { return std::int64_t(n.name); }, [](effects::EffectNumbers & n,             \
                                                           std::int64_t v) { n.name = type(v); }   \
    }
inline constexpr EffectColumn kEffectColumns[] = {
    TESSALY_EFFECT_COLUMN(flags, 0, kDwordMax, platform::DWORD),
    TESSALY_EFFECT_COLUMN(dx, kLongMin, kLongMax, platform::LONG),
    TESSALY_EFFECT_COLUMN(dy, kLongMin, kLongMax, platform::LONG),
    TESSALY_EFFECT_COLUMN(interval, 0, kDwordMax, platform::DWORD),
    TESSALY_EFFECT_COLUMN(width, 0, kDwordMax, platform::DWORD),
    TESSALY_EFFECT_COLUMN(height, 0, kDwordMax, platform::DWORD),
};
#undef TESSALY_EFFECT_COLUMN
inline constexpr std::size_t kFlagsColumn = 0;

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
    std::array<EffectSettings, effects::EFFECT_COUNT> effects;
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

/*
 * Translates effect flags to choice words and back, and carries effect rows between a
 * StyleManifest and the global effect table. ChoiceValueOf finds a word by trying what applying it
 * would do, so it and ApplyChoiceValue rest on the same word lists. Conversion options are kept in
 * arrays beside the values they belong to, matched by effect index or by ComponentIndex.
 */
#include "StyleManifest.h"

#include <cstring>

namespace manifest {

using platform::DWORD;

namespace {

// Only Style and Animation have word lists; the callers deal with the two yes-or-no keys first, as
// these would get the animation words here.
EffectChoiceWords WordsOf(ChoiceKey key) {
    return key == ChoiceKey::Style ? EffectChoiceWords(kEffectStyleWords)
                                   : EffectChoiceWords(kEffectAnimationWords);
}

DWORD PartOf(DWORD flags, ChoiceKey key) {
    switch (key) {
    case ChoiceKey::Style:
        return flags & effects::EFFECT_STYLE_MASK;
    case ChoiceKey::Animation:
        return flags & effects::EFFECT_ANIMATION_MASK;
    case ChoiceKey::SingleCycle:
        return flags & effects::EFFECT_SINGLE_CYCLE;
    case ChoiceKey::Trail:
        return flags & effects::EFFECT_TRAIL;
    }
    return 0;
}

} // namespace

DWORD ApplyChoiceValue(DWORD flags, ChoiceKey key, const ChoiceValue& value) {
    switch (key) {
    case ChoiceKey::Style:
    case ChoiceKey::Animation:
        // A null word means no animation and clears those bits.
        if (value.word == nullptr)
            return flags & ~effects::EFFECT_ANIMATION_MASK;
        for (const EffectChoiceWord& w : WordsOf(key))
            if (std::strcmp(w.word, value.word) == 0)
                return effects::EffectApplyChoice(flags, w.choice);
        // An unknown word leaves the flags unchanged.
        return flags;
    case ChoiceKey::SingleCycle:
        return effects::EffectApplyChoice(flags, value.truth
                                                     ? effects::EffectChoice::SingleCycleOn
                                                     : effects::EffectChoice::SingleCycleOff);
    case ChoiceKey::Trail:
        return value.truth ? flags | effects::EFFECT_TRAIL : flags & ~effects::EFFECT_TRAIL;
    }
    return flags;
}

std::optional<ChoiceValue> ChoiceValueOf(DWORD flags, ChoiceKey key) {
    if (key == ChoiceKey::SingleCycle || key == ChoiceKey::Trail)
        return ChoiceValue{nullptr, PartOf(flags, key) != 0};
    if (key == ChoiceKey::Animation && PartOf(flags, key) == 0)
        return ChoiceValue{};
    // Applies each word to the flags and compares this key's part alone; the first word that
    // leaves the part as it is names it. If none does, the flags have no word for this key.
    for (const EffectChoiceWord& w : WordsOf(key))
        if (PartOf(effects::EffectApplyChoice(flags, w.choice), key) == PartOf(flags, key))
            return ChoiceValue{w.word, false};
    return std::nullopt;
}

bool SameChoice(DWORD a, DWORD b, ChoiceKey key) {
    return PartOf(a, key) == PartOf(b, key);
}

std::size_t ComponentIndex(const stylefile::StyleComponent& row) {
    // `row` must be the table's own element, not a copy, because the index is the distance from
    // the table's start.
    return std::size_t(&row - stylefile::kStyleComponents.data());
}

ComponentSource StyleManifest::SourceOf(const stylefile::StyleComponent& row) const {
    return {fields.*row.member, conversions[ComponentIndex(row)]};
}

ComponentSource StyleManifest::SourceOfEffect(std::size_t index) const {
    return {effects[index].fileName, effectConversions[index]};
}

// Fills in options from `saved` where this manifest has none and still names the same file;
// options already set win, and a changed file name starts without any.
void StyleManifest::KeepConversionsOf(const StyleManifest& saved) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effectConversions[i].Empty() && effects[i].fileName == saved.effects[i].fileName)
            effectConversions[i] = saved.effectConversions[i];
    }
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        ConversionOptions& options = conversions[ComponentIndex(row)];
        if (options.Empty() && fields.*row.member == saved.fields.*row.member)
            options = saved.conversions[ComponentIndex(row)];
    }
}

StyleManifest StyleManifest::Defaults() {
    StyleManifest manifest;
    manifest.effects = effects::EffectStartRows();
    return manifest;
}

StyleManifest StyleManifest::FromEffectTable(const stylefile::StyleFields& fields) {
    StyleManifest manifest;
    manifest.fields = fields;
    manifest.effects = effects::EffectTableRows();
    for (EffectSettings& row : manifest.effects)
        row.pictureLeftOut = false; // a null name reads as "", as a manifest holds it
    return manifest;
}

void StyleManifest::ApplyToEffectTable() const {
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        effects::EffectSetRowNumbers(i, effects[i]);
        if (effects[i].pictureLeftOut) {
            // The old name is freed before the pointer is cleared, so no stale pointer is left. A
            // left-out picture ends as null, which differs from an empty name.
            effects::EffectFreeName(effects::EffectTable.fileName[i]);
            effects::EffectTable.fileName[i] = nullptr;
        } else {
            effects::EffectSetFileName(i, effects[i].fileName.c_str());
        }
    }
}

} // namespace manifest

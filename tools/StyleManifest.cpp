/*
 * Moves effect rows between manifest values and the process-wide table. Index i means the same
 * effect on both sides, so no lookup by name is needed.
 */
#include "StyleManifest.h"

namespace tools {

StyleManifest StyleManifest::Defaults() {
    StyleManifest manifest;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        EffectSettings& row = manifest.effects[i];
        // The cast assigns the numeric base part only; the file name needs its own line.
        static_cast<effects::EffectNumbers&>(row) = effects::EffectStartRow(i);
        row.fileName = effects::kStandardFileName;
    }
    return manifest;
}

StyleManifest StyleManifest::FromEffectTable(const stylefile::StyleFields& fields) {
    using effects::EffectTable;
    StyleManifest manifest;
    manifest.fields = fields;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        EffectSettings& row = manifest.effects[i];
        static_cast<effects::EffectNumbers&>(row) = effects::EffectRowNumbers(i);
        // Building a std::string from a null pointer is undefined, hence the test.
        row.fileName = EffectTable.fileName[i] != nullptr ? EffectTable.fileName[i] : "";
    }
    return manifest;
}

void StyleManifest::ApplyToEffectTable() const {
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        effects::EffectSetRowNumbers(i, effects[i]);
        effects::EffectSetFileName(i, effects[i].fileName.c_str());
    }
}

} // namespace tools

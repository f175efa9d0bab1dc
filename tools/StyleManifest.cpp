#include "StyleManifest.h"

namespace tools {

StyleManifest StyleManifest::Defaults() {
    StyleManifest manifest;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const effects::EffectStartValues start = effects::EffectStartRow(i);
        EffectSettings& row = manifest.effects[i];
        row.flags = start.flags;
        row.dx = start.dx;
        row.dy = start.dy;
        row.interval = start.interval;
        row.width = start.width;
        row.height = start.height;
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
        row.flags = EffectTable.flags[i];
        row.dx = EffectTable.dx[i];
        row.dy = EffectTable.dy[i];
        row.interval = EffectTable.interval[i];
        row.width = EffectTable.width[i];
        row.height = EffectTable.height[i];
        row.fileName = EffectTable.fileName[i] != nullptr ? EffectTable.fileName[i] : "";
    }
    return manifest;
}

void StyleManifest::ApplyToEffectTable() const {
    using effects::EffectTable;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const EffectSettings& row = effects[i];
        EffectTable.flags[i] = row.flags;
        EffectTable.dx[i] = row.dx;
        EffectTable.dy[i] = row.dy;
        EffectTable.interval[i] = row.interval;
        EffectTable.width[i] = row.width;
        EffectTable.height[i] = row.height;
        effects::EffectSetFileName(i, row.fileName.c_str());
    }
}

} // namespace tools

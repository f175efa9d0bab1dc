#include "StyleManifest.h"

namespace tools {

using stylefile::StyleFields;

const std::array<FieldKey, 12> kFieldKeys = {{
    {"description", "--description", "Description", "the style's description",
     &StyleFields::description, false},
    {"creator", "--creator", "Creator", "the author line (Created by)", &StyleFields::creator,
     false},
    {"bitmap", "--bitmap", "Bitmap", "main style graphics: BMP, 480x372, 16 bits uncompressed",
     &StyleFields::bitmap, true},
    {"toolbars", "--toolbars", "Toolbars", "toolbar pictures: BMP, n times 24x72",
     &StyleFields::toolbars, true},
    {"largeAvi", "--large-avi", "LargeAVI",
     "large busy animation: AVI, 50x54, 24 bits uncompressed", &StyleFields::largeAvi, true},
    {"smallAvi", "--small-avi", "SmallAVI",
     "small busy animation: AVI, 35x13, 24 bits uncompressed", &StyleFields::smallAvi, true},
    {"itemPics", "--item-pics", "ItemPics", "item pictures: BMP", &StyleFields::itemPics, true},
    {"menuPics", "--menu-pics", "MenuPics", "menu pictures: BMP, n times 32x32",
     &StyleFields::menuPics, true},
    {"colors", "--colors", "Colors", "colour definitions: text, <ColorName>:<R>,<G>,<B>",
     &StyleFields::colors, true},
    {"metrics", "--metrics", "Metrics", "metrics definitions: text, <ItemName>:<Value>",
     &StyleFields::metrics, true},
    {"fonts", "--fonts", "Fonts", "font definitions: text, <FontName>:<Name>,*<size>,<B><U><I>",
     &StyleFields::fonts, true},
    {"settings", "--settings", "Settings", "UI settings: text, <SettingName>:<Value>",
     &StyleFields::settings, true},
}};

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
        row.fileName = effects::STANDARD_FILE_NAME;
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

#pragma once
// The layout of a style file's root storage: one row per text and component
// stream, in the order the compile creates them. Everything that names a
// component reads this table: the compile core's writers, the main dialog's
// exchange, browse filters and Help notes, the manifest's keys and the batch
// compiler's options, usage text and listing. To add or change a component,
// change its row here (and its field in StyleFields).

#include "ComponentExpectation.h"
#include "res/ResourceIds.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace stylefile {

// The main dialog's text members. Texts are in the system's encoding (UTF-8
// here); Description and Creator are stored as Windows-1252 bytes. Paths are
// used as they stand; an empty path means the component is left out.
struct StyleFields {
    std::string description;
    std::string creator;
    std::string bitmap;
    std::string toolbars;
    std::string itemPics;
    std::string menuPics;
    std::string colors;
    std::string metrics;
    std::string fonts;
    std::string settings;
    std::string largeAvi;
    std::string smallAvi;

    bool operator==(const StyleFields&) const = default;
};

// What a row's stream holds.
enum class ComponentKind {
    Text,     // a typed text, stored as Windows-1252 bytes; always present
    Picture,  // a copy of a BMP file; present when its path is not empty
    TextFile, // a copy of a text file
    Video,    // a copy of an AVI file
};

// The main dialog's browse filters, one per kind of file. A picture or a
// busy animation may also be a picture that the compile converts (PNG, GIF,
// JPEG; for an animation, an animated GIF), so those are offered first.
inline constexpr char kBmpFilter[] =
    "Pictures (*.bmp;*.png;*.gif;*.jpg;*.jpeg)|*.bmp;*.png;*.gif;*.jpg;*.jpeg|"
    "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
inline constexpr char kTextFilter[] = "Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr char kAviFilter[] =
    "AVI files and animated GIFs (*.avi;*.gif)|*.avi;*.gif|AVI files (*.avi)|*.avi|"
    "All Files (*.*)|*.*||";

// The main dialog's limit on a path field, in characters.
inline constexpr int kPathLimit = 255;

// The main dialog's data exchange runs through thirteen slots: the twelve
// rows below and the password, which is exchanged but stored nowhere.
inline constexpr int kExchangeSlots = 13;
inline constexpr int kPasswordExchangeSlot = 8;

struct StyleComponent {
    const char* label;          // "ItemPics": the stream's name, ASCII
    const char16_t* streamName; // u"ItemPics": the same, as the compound file takes it
    std::string StyleFields::*member;
    ComponentKind kind;
    // The main dialog: the edit (its "..." button is the browse edit's own,
    // attached to this edit), the Help button (0: none), the position in
    // the data exchange (1 to kExchangeSlots) and the position in which the
    // browse edits are attached (1 to 10; 0: none). The attach order decides
    // the run-time ids of the "..." buttons, so it is kept as it stands.
    int editId;
    int helpId;
    int exchangeOrder;
    int browseOrder;
    const char* helpText;     // the Help note; null for a text
    const char* browseFilter; // null for a text
    const char* manifestKey;  // "itemPics"
    const char* option;       // "--item-pics"
    const char* summary;      // the option's line in the usage text
    // What the client expects of the file, as helpText says it; checked by
    // ComponentCheck.h.
    ComponentExpectation expects;

    constexpr bool IsPath() const { return kind != ComponentKind::Text; }
    // The path field's length limit in the dialog; 0 for none.
    constexpr int MaxChars() const { return IsPath() ? kPathLimit : 0; }
    // The file name extension of the stream's kind, with its dot ("" for a text).
    constexpr const char* Extension() const {
        switch (kind) {
        case ComponentKind::Picture:
            return ".bmp";
        case ComponentKind::TextFile:
            return ".txt";
        case ComponentKind::Video:
            return ".avi";
        case ComponentKind::Text:
            break;
        }
        return "";
    }
};

inline constexpr std::size_t kComponentCount = 12;
// The rows that are paths of copied files (all but the two texts).
inline constexpr std::size_t kPathComponentCount = 10;

// The rows in the order the compile creates the streams.
inline constexpr std::array<StyleComponent, kComponentCount> kStyleComponents = {{
    {"Description",
     u"Description",
     &StyleFields::description,
     ComponentKind::Text,
     res::main_dlg::IDC_DESCRIPTION,
     0,
     4,
     0,
     nullptr,
     nullptr,
     "description",
     "--description",
     "the style's description",
     {}},
    {"Creator",
     u"Creator",
     &StyleFields::creator,
     ComponentKind::Text,
     res::main_dlg::IDC_CREATOR,
     0,
     3,
     0,
     nullptr,
     nullptr,
     "creator",
     "--creator",
     "the author line (Created by)",
     {}},
    {"Bitmap",
     u"Bitmap",
     &StyleFields::bitmap,
     ComponentKind::Picture,
     res::main_dlg::IDC_BITMAP,
     res::main_dlg::IDC_BITMAP_HELP,
     1,
     1,
     "Main style graphics for frames, etc.\nFormat:\nBMP\n480x372 pixels\n16 bit uncompressed",
     kBmpFilter,
     "bitmap",
     "--bitmap",
     "main style graphics: BMP, 480x372, 16 bits uncompressed",
     {.width = 480, .height = 372, .bitCount = 16, .uncompressed = true}},
    {"Toolbars",
     u"Toolbars",
     &StyleFields::toolbars,
     ComponentKind::Picture,
     res::main_dlg::IDC_TOOLBARS,
     res::main_dlg::IDC_TOOLBARS_HELP,
     9,
     4,
     "Toolbar Pictures\nFormat:\nBMP\nn times 24x72 pixels",
     kBmpFilter,
     "toolbars",
     "--toolbars",
     "toolbar pictures: BMP, n times 24x72",
     {.width = 24, .height = 72, .strip = true}},
    {"LargeAVI",
     u"LargeAVI",
     &StyleFields::largeAvi,
     ComponentKind::Video,
     res::main_dlg::IDC_LARGEAVI,
     res::main_dlg::IDC_LARGEAVI_HELP,
     12,
     9,
     "Used for busy animation\nFormat:\nAVI\n50x54 pixels\n24 bit uncompressed\nsingle video "
     "stream, no audio stream",
     kAviFilter,
     "largeAvi",
     "--large-avi",
     "large busy animation: AVI, 50x54, 24 bits uncompressed",
     {.width = 50, .height = 54, .bitCount = 24, .uncompressed = true, .singleVideoStream = true}},
    {"SmallAVI",
     u"SmallAVI",
     &StyleFields::smallAvi,
     ComponentKind::Video,
     res::main_dlg::IDC_SMALLAVI,
     res::main_dlg::IDC_SMALLAVI_HELP,
     13,
     10,
     "Used for busy animation\nFormat:\nAVI\n35x13 pixels\n24 bit uncompressed\nsingle video "
     "stream, no audio stream",
     kAviFilter,
     "smallAvi",
     "--small-avi",
     "small busy animation: AVI, 35x13, 24 bits uncompressed",
     {.width = 35, .height = 13, .bitCount = 24, .uncompressed = true, .singleVideoStream = true}},
    {"ItemPics",
     u"ItemPics",
     &StyleFields::itemPics,
     ComponentKind::Picture,
     res::main_dlg::IDC_ITEMPICS,
     res::main_dlg::IDC_ITEMPICS_HELP,
     10,
     2,
     "Item Pictures (Quenderby)\nFormat:\nBMP\n",
     kBmpFilter,
     "itemPics",
     "--item-pics",
     "item pictures: BMP",
     {}},
    {"MenuPics",
     u"MenuPics",
     &StyleFields::menuPics,
     ComponentKind::Picture,
     res::main_dlg::IDC_MENUPICS,
     res::main_dlg::IDC_MENUPICS_HELP,
     11,
     3,
     "Menu Pictures\nFormat:\nBMP\nn times 32x32 pixels",
     kBmpFilter,
     "menuPics",
     "--menu-pics",
     "menu pictures: BMP, n times 32x32",
     {.width = 32, .height = 32, .strip = true}},
    {"Colors",
     u"Colors",
     &StyleFields::colors,
     ComponentKind::TextFile,
     res::main_dlg::IDC_COLORS,
     res::main_dlg::IDC_COLORS_HELP,
     2,
     5,
     "Color definitions\nFormat:\nText File\nSyntax:  <ColorName>:<R>,<G>,<B>\nExample: "
     "StandardBk:255,255,255",
     kTextFilter,
     "colors",
     "--colors",
     "colour definitions: text, <ColorName>:<R>,<G>,<B>",
     {.syntax = LineSyntax::Color}},
    {"Metrics",
     u"Metrics",
     &StyleFields::metrics,
     ComponentKind::TextFile,
     res::main_dlg::IDC_METRICS,
     res::main_dlg::IDC_METRICS_HELP,
     6,
     6,
     "Metrics definitions\nFormat:\nText File\nSyntax:  <ItemName>:<Value>\nExample: "
     "PanelBottomMargin:15",
     kTextFilter,
     "metrics",
     "--metrics",
     "metrics definitions: text, <ItemName>:<Value>",
     {.syntax = LineSyntax::Metric}},
    {"Fonts",
     u"Fonts",
     &StyleFields::fonts,
     ComponentKind::TextFile,
     res::main_dlg::IDC_FONTS,
     res::main_dlg::IDC_FONTS_HELP,
     5,
     7,
     "Font definitions\nFormat:\nText File\nSyntax:  <FontName>:<Name>,*<size>,<B><U><I>"
     "\nExample: RoomName:Arial,*14,BU",
     kTextFilter,
     "fonts",
     "--fonts",
     "font definitions: text, <FontName>:<Name>,*<size>,<B><U><I>",
     {.syntax = LineSyntax::Font}},
    {"Settings",
     u"Settings",
     &StyleFields::settings,
     ComponentKind::TextFile,
     res::main_dlg::IDC_SETTINGS,
     res::main_dlg::IDC_SETTINGS_HELP,
     7,
     8,
     "Various UI settings\nFormat:\nText File\nSyntax:  <SettingName>:<Value>\nExample: "
     "TranspPanelBut:0",
     kTextFilter,
     "settings",
     "--settings",
     "UI settings: text, <SettingName>:<Value>",
     {.syntax = LineSyntax::Setting}},
}};

// The first row for which `matches(row)` holds; null when there is none.
template <class Matches> constexpr const StyleComponent* FindRow(Matches matches) {
    for (const StyleComponent& row : kStyleComponents) {
        if (matches(row))
            return &row;
    }
    return nullptr;
}

// The row whose `label` equals `label` exactly; null when there is none.
constexpr const StyleComponent* FindComponent(std::string_view label) {
    return FindRow([&](const StyleComponent& row) { return label == row.label; });
}

// The row whose manifest key equals `key` exactly; null when there is none.
constexpr const StyleComponent* FindComponentByManifestKey(std::string_view key) {
    return FindRow([&](const StyleComponent& row) { return key == row.manifestKey; });
}

// The row with Help button `helpId`; null when there is none.
constexpr const StyleComponent* FindComponentByHelpId(int helpId) {
    return FindRow(
        [&](const StyleComponent& row) { return row.helpId != 0 && row.helpId == helpId; });
}

// The row at position `slot` of the dialog's data exchange; null for the
// password's slot.
constexpr const StyleComponent* ComponentAtExchangeSlot(int slot) {
    return FindRow([&](const StyleComponent& row) { return row.exchangeOrder == slot; });
}

// The row whose browse edit is attached at position `position`; null when none.
constexpr const StyleComponent* ComponentAtBrowseOrder(int position) {
    return FindRow([&](const StyleComponent& row) {
        return row.browseOrder != 0 && row.browseOrder == position;
    });
}

// Checks that each exchange slot but the password's and each attach
// position names exactly one row.
constexpr bool OrdersAreComplete() {
    for (int slot = 1; slot <= kExchangeSlots; ++slot) {
        int count = 0;
        for (const StyleComponent& row : kStyleComponents)
            count += row.exchangeOrder == slot ? 1 : 0;
        if (count != (slot == kPasswordExchangeSlot ? 0 : 1))
            return false;
    }
    int paths = 0;
    for (const StyleComponent& row : kStyleComponents) {
        paths += row.IsPath() ? 1 : 0;
        if (row.IsPath() != (row.browseOrder != 0) || row.IsPath() != (row.helpId != 0))
            return false;
    }
    if (paths != int(kPathComponentCount))
        return false;
    for (int position = 1; position <= paths; ++position) {
        int count = 0;
        for (const StyleComponent& row : kStyleComponents)
            count += row.browseOrder == position ? 1 : 0;
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(OrdersAreComplete(), "every exchange slot and attach position names one row");

} // namespace stylefile

#pragma once
// The twelve dialog effects of a style.
//
// One process-wide table, indexed by the effect index 0 to 11, which is an
// effect's identity everywhere. Each column is an array of EFFECT_COUNT
// elements. `name`, `previewBitmapId` and `pffResourceId` never change; the
// effect editor changes `flags`, `dx`, `dy`, `interval`, `width`, `height`
// and `fileName`; start-up fills `previewDib`. User-interface thread only.

#include "platform/GlobalMemory.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace effects {

inline constexpr int EFFECT_COUNT = 12;

// Flag bits of `flags`; written as a decimal number into every style file.
inline constexpr platform::DWORD EFFECT_SCROLL = 0x1;
inline constexpr platform::DWORD EFFECT_FLIP = 0x2;
inline constexpr platform::DWORD EFFECT_TRAIL = 0x4;
inline constexpr platform::DWORD EFFECT_ZOOM = 0x8;
inline constexpr platform::DWORD EFFECT_MEMORY = 0x10;
inline constexpr platform::DWORD EFFECT_SINGLE_CYCLE = 0x20;
inline constexpr platform::DWORD EFFECT_BITMAP = 0x10000;

// The file name that stands for the built-in picture (compared exactly).
inline constexpr const char kStandardFileName[] = "(Standard)";

struct EffectTableColumns {
    const char* const name[EFFECT_COUNT];
    const platform::DWORD previewBitmapId[EFFECT_COUNT]; // bitmap resource: packed DIB
    const platform::DWORD pffResourceId[EFFECT_COUNT];   // "PFF" resource: BMP file
    platform::DWORD flags[EFFECT_COUNT];
    platform::LONG dx[EFFECT_COUNT]; // view step per animation step, pixels
    platform::LONG dy[EFFECT_COUNT];
    platform::DWORD interval[EFFECT_COUNT]; // milliseconds between steps
    platform::DWORD width[EFFECT_COUNT];    // cell width in pixels (Bitmap style: window)
    platform::DWORD height[EFFECT_COUNT];   // cell height in pixels (Bitmap style: window)
    // Heap text owned by the table (allocated with EffectDupName), or null.
    char* fileName[EFFECT_COUNT];
    platform::HGLOBAL previewDib[EFFECT_COUNT]; // loaded bitmap resource, never freed
};

extern EffectTableColumns EffectTable;

// The choices of the effect editor, each changing only the bits it names.
enum class EffectChoice { Pin, Bitmap, Memory, Scroll, Flip, Zoom, SingleCycleOn, SingleCycleOff };

// `flags` after applying `choice`.
platform::DWORD EffectApplyChoice(platform::DWORD flags, EffectChoice choice);

// Whether `choice` shows as chosen for `flags`; each is derived on its own,
// so a row with no animation bit shows no animation chosen.
bool EffectChoiceShown(platform::DWORD flags, EffectChoice choice);

// The words of the choices that stand for a part of the flags, each with
// its bit (none for Pin): a manifest's "style" and "animation" keys, the
// preview command's --style and --animation, their help and their messages,
// and what the choices do to the flags all take them from these lists.
struct EffectChoiceWord {
    const char* word;
    EffectChoice choice;
    platform::DWORD bit;
};
using EffectChoiceWords = std::span<const EffectChoiceWord>;
inline constexpr EffectChoiceWord kEffectStyleWords[] = {
    {"Pin", EffectChoice::Pin, 0},
    {"Bitmap", EffectChoice::Bitmap, EFFECT_BITMAP},
    {"Memory", EffectChoice::Memory, EFFECT_MEMORY}};
inline constexpr EffectChoiceWord kEffectAnimationWords[] = {
    {"Scroll", EffectChoice::Scroll, EFFECT_SCROLL},
    {"Flip", EffectChoice::Flip, EFFECT_FLIP},
    {"Zoom", EffectChoice::Zoom, EFFECT_ZOOM}};

// The bits of a list's words together.
constexpr platform::DWORD EffectBitsOf(EffectChoiceWords words) {
    platform::DWORD bits = 0;
    for (const EffectChoiceWord& w : words)
        bits |= w.bit;
    return bits;
}
inline constexpr platform::DWORD EFFECT_ANIMATION_MASK = EffectBitsOf(kEffectAnimationWords); // 0xB
inline constexpr platform::DWORD EFFECT_STYLE_MASK = EffectBitsOf(kEffectStyleWords); // 0x10010

// The words joined as a sentence lists them ("Scroll, Flip or Zoom").
std::string EffectWordList(EffectChoiceWords words);

// The index of the row whose name equals `name` exactly (case-sensitive, the
// whole text), searching rows 0 to 11 in order; -1 when there is none.
int EffectFindByName(const char* name);

// The twelve names in table order, separated by ", " (for messages).
std::string EffectNameList();

// A heap copy of `text` for the fileName column; release with EffectFreeName.
char* EffectDupName(const char* text);
void EffectFreeName(char* text);

// Replaces row `index`'s fileName with a copy of `text`, freeing the old one.
void EffectSetFileName(int index, const char* text);

// Whether `fileName` is exactly the built-in marker "(Standard)".
bool EffectIsStandardName(const char* fileName);

// The editable number columns of one row.
struct EffectNumbers {
    platform::DWORD flags = 0;
    platform::LONG dx = 0;
    platform::LONG dy = 0;
    platform::DWORD interval = 0;
    platform::DWORD width = 0;
    platform::DWORD height = 0;

    bool operator==(const EffectNumbers&) const = default;
};

// The number columns of a row, in the order of the "Info" record: each one's
// name (the manifest's key), the preview command's option, the range of its
// values and the member it reads and writes. Everything that names the six
// numbers (the Info record's text and parser, the manifest's keys and schema,
// the preview options, the listings) goes through this list.
struct EffectColumn {
    const char* key;    // "interval"
    const char* option; // "--interval"
    std::int64_t min;
    std::int64_t max;
    std::int64_t (*get)(const EffectNumbers&);
    void (*set)(EffectNumbers&, std::int64_t);
};
inline constexpr std::int64_t kDwordMax = 0xFFFFFFFFLL;
inline constexpr std::int64_t kLongMin = -0x80000000LL;
inline constexpr std::int64_t kLongMax = 0x7FFFFFFFLL;
// clang-format off
#define TESSALY_EFFECT_COLUMN(name, min, max, type)                                                \
    EffectColumn {                                                                                 \
        #name, "--" #name, min, max,                                                               \
        [](const EffectNumbers& n) { return std::int64_t(n.name); },                               \
        [](EffectNumbers& n, std::int64_t v) { n.name = type(v); }                                 \
    }
// clang-format on
inline constexpr EffectColumn kEffectColumns[] = {
    TESSALY_EFFECT_COLUMN(flags, 0, kDwordMax, platform::DWORD),
    TESSALY_EFFECT_COLUMN(dx, kLongMin, kLongMax, platform::LONG),
    TESSALY_EFFECT_COLUMN(dy, kLongMin, kLongMax, platform::LONG),
    TESSALY_EFFECT_COLUMN(interval, 0, kDwordMax, platform::DWORD),
    TESSALY_EFFECT_COLUMN(width, 0, kDwordMax, platform::DWORD),
    TESSALY_EFFECT_COLUMN(height, 0, kDwordMax, platform::DWORD),
};
#undef TESSALY_EFFECT_COLUMN
inline constexpr std::size_t kEffectColumnCount = std::size(kEffectColumns);
inline constexpr std::size_t kFlagsColumn = 0;

// One row as a value: its number columns and its picture's file name
// ("(Standard)" for the built-in picture, else a path). What a compile takes
// instead of reading the table.
struct EffectRow : EffectNumbers {
    std::string fileName;
    // The table's null file name: the style gets no "Bitmap" for this row
    // (a fresh table in tests and tools; a manifest always names a picture).
    bool pictureLeftOut = false;

    bool operator==(const EffectRow&) const = default;
};
using EffectRows = std::array<EffectRow, EFFECT_COUNT>;

// The table's twelve rows as they stand now (a null file name is an empty
// one with pictureLeftOut set).
EffectRows EffectTableRows();

// Every row at its start values with the file name "(Standard)", as the main
// dialog starts.
EffectRows EffectStartRows();

// Row `index`'s number columns as the table holds them before any edit (the
// start file name is null).
EffectNumbers EffectStartRow(int index);

// Row `index`'s number columns as they stand, and their replacement.
EffectNumbers EffectRowNumbers(int index);
void EffectSetRowNumbers(int index, const EffectNumbers& numbers);

// Puts every editable column back to its start value and frees the file
// names (null again). For a fresh start in tests and tools.
void EffectTableRestoreDefaults();

} // namespace effects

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

inline constexpr platform::DWORD EFFECT_ANIMATION_MASK = 0xB; // Scroll, Flip, Zoom
inline constexpr platform::DWORD EFFECT_STYLE_MASK = 0x10010; // Memory, Bitmap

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

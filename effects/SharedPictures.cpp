#include "effects/SharedPictures.h"

#include "effects/EffectTable.h"
#include "platform/Resources.h"

namespace effects {

platform::HGLOBAL g_hCellLit = nullptr;
platform::HGLOBAL g_hCellTrail = nullptr;
platform::HGLOBAL g_hCellUnlit = nullptr;

namespace {

// The handle of bitmap resource `id` as the program stores it (the number is
// a 16-bit resource number); null when the resource is missing.
platform::HGLOBAL loadBitmap(platform::DWORD id) {
    return platform::LoadResource(platform::FindResource(platform::RT_BITMAP, id & 0xFFFF));
}

} // namespace

void LoadSharedPictures() {
    g_hCellLit = loadBitmap(132);
    g_hCellUnlit = loadBitmap(133);
    g_hCellTrail = loadBitmap(131);
    for (int i = 0; i < EFFECT_COUNT; ++i)
        EffectTable.previewDib[i] = loadBitmap(EffectTable.previewBitmapId[i]);
}

} // namespace effects

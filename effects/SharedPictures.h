#pragma once
// The pictures that every dialog shares: the three 5 by 5 dot pictures that
// the preview draws its cells with (bitmap resources 132, 131 and 133) and
// the twelve built-in effect pictures (EffectTable.previewDib). Loaded once
// at start-up, read-only afterwards, never freed. Null means the picture is
// missing: drawing with a null handle draws nothing.

#include "platform/GlobalMemory.h"

namespace effects {

extern platform::HGLOBAL g_hCellLit;   // bright amber dot (resource 132)
extern platform::HGLOBAL g_hCellTrail; // dark amber dot (resource 131)
extern platform::HGLOBAL g_hCellUnlit; // dark grey dot (resource 133)

// Loads the three cell pictures (132, then 133, then 131) and the twelve
// built-in effect pictures (EffectTable.previewDib from previewBitmapId, in
// table order) from the program's bitmap resources, as start-up does. A
// missing resource leaves its handle null; nothing is reported.
void LoadSharedPictures();

} // namespace effects

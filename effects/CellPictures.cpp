#include "effects/CellPictures.h"

namespace effects {

platform::HGLOBAL g_hCellLit = nullptr;
platform::HGLOBAL g_hCellTrail = nullptr;
platform::HGLOBAL g_hCellUnlit = nullptr;

} // namespace effects

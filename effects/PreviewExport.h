#pragma once
// The preview rendered to files, tick by tick, with the editor's own run
// (PreviewRun): what the editor's preview paints after each tick, on a
// surface of the size the animator paints (the 16 by 16 cells, or the Bitmap
// window), in the dialog face colour where nothing is painted.
//
// The output is chosen by its name:
//   NAME.gif  an animated GIF of every tick, each frame shown for the row's
//             interval, looping for ever;
//   NAME.png  the frame after the last tick;
//   a folder  that exists: one PNG per tick, 0001.png, 0002.png, ... (more
//             digits past 9999 ticks), pixel for pixel. A folder that
//             already holds frames is refused unless `force` (then the old
//             frames go); the frames are written through the folder's
//             descriptor, never through a link, and synced once at the end.
// Files (a GIF, a PNG) are replaced only once complete. The Memory style samples the
// running program's own code, so its dots follow the program that renders
// them.

#include "dib/Dib.h"
#include "effects/PreviewRun.h"

#include <cstdint>
#include <string>

namespace effects {

// The colour of the surface where the preview paints nothing.
inline constexpr std::uint32_t kPreviewBackground = 0xF0F0F0;
// A side of the rendered frames is cut at this many pixels.
inline constexpr int kMaxPreviewSide = 2048;
// The most ticks a rendering takes.
inline constexpr std::uint32_t kMaxPreviewTicks = 100000;

enum class PreviewTarget { Gif, Png, Folder, Unknown };

// What `out` asks for: an existing folder, else by the name's ending
// (".gif", ".png", in any case).
PreviewTarget PreviewTargetOf(const std::string& out);

// What is said of an `out` that names no target.
std::string UnknownTargetMessage(const std::string& out);

// Renders `ticks` (1 to kMaxPreviewTicks) ticks of row `effect` of
// EffectTable and writes them to `out`. False, with `error` set, when the
// row's picture cannot be used, `out` names no known target, or writing
// fails; a file that stood at `out` keeps its content then.
// The picture file is read with `load` (the batch compiler's and the
// editor's convert the pictures the compile converts).
bool ExportPreview(int effect, std::uint32_t ticks, const std::string& out, std::string& error,
                   bool force = false, PictureLoader load = dib::DibReadPath);

} // namespace effects

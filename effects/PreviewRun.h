#pragma once
// How a preview runs, step by step: the effect editor and the preview
// renderer (the batch compiler's preview command, the editor's animation
// export) both go through these calls, so a file shows the frames the
// editor paints.
//
// A run: StartPreview once (what the editor does when it opens), then
// RestartPreview with a row of the effect table (the editor's Refresh), then
// PreviewTick once per timer tick, each a Step and then a Paint onto the
// same surface, which keeps what a paint does not touch.

#include "effects/CMatrixAnimator.h"
#include "platform/GlobalMemory.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

namespace platform {
class DeviceContext;
}

namespace effects {

// The picture that a row's File text stands for: none for an empty text,
// the built-in picture for "(Standard)", a BMP file's otherwise (owned by
// whoever attaches it). A file that cannot be used gives no picture and a
// reason.
struct PreviewPicture {
    platform::HGLOBAL handle = nullptr;
    bool owned = false;
    // Empty, or why the file cannot be used ("the file ends inside its
    // header").
    std::string reason;
};

// How a picture file is read: dib::DibReadPath, or in a window a loader that
// puts the wait cursor up meanwhile.
using PictureLoader = platform::HGLOBAL (*)(const char* path, std::string* reason);

// Loads the picture of row `effect`'s File text `fileText` (a path is taken
// as it stands) with `load`.
PreviewPicture LoadPreviewPicture(int effect, const std::string& fileText, PictureLoader load);

// The editor's note of a picture loaded from `fileText`: empty, or "<file
// name> cannot be used: <reason>."
std::string PreviewPictureNote(const std::string& fileText, const PreviewPicture& picture);

// The animator as the editor sets it up when it opens, before any row
// applies: the defaults, painting from (0, 0), one step.
void StartPreview(CMatrixAnimator& animator);

// Restarts the preview with row `effect` of EffectTable and `picture`,
// which the animator takes over when it is owned.
void RestartPreview(CMatrixAnimator& animator, int effect, const PreviewPicture& picture);

// One tick of the preview: a step, then the paint.
void PreviewTick(CMatrixAnimator& animator, platform::DeviceContext& dc);

// The size in pixels of what the animator paints from its origin: the grid
// of cells, or the Bitmap style's window. A side is at least 1.
struct PaintedSize {
    std::int64_t width;
    std::int64_t height;
};
PaintedSize PaintedExtent(const CMatrixAnimator& animator);

} // namespace effects

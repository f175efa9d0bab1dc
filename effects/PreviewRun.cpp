/*
 * Loads a row's picture, copies the row into a CMatrixAnimator and drives it tick by tick, keeping
 * no state of its own. RestartPreview is where the table's settings reach the animator, and
 * PaintedExtent measures from the animator, so both reflect the last restart.
 */
#include "effects/PreviewRun.h"

#include "dib/Dib.h"
#include "effects/EffectTable.h"

#include <algorithm>

namespace effects {

namespace {

// The last part of a path (after its last slash or backslash).
std::string FileNameOf(const std::string& path) {
    // Both separators count: pics\a/b.bmp gives b.bmp.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

PreviewPicture LoadPreviewPicture(int effect, const std::string& fileText, PictureLoader load) {
    PreviewPicture picture;
    if (fileText.empty())
        return picture;
    // The table keeps this shared handle, so `owned` stays false. A missing built-in picture gives
    // a null handle and no reason.
    if (EffectIsStandardName(fileText.c_str())) {
        picture.handle = EffectTable.previewDib[effect];
        return picture;
    }
    picture.handle = load(fileText.c_str(), &picture.reason);
    picture.owned = picture.handle != nullptr;
    // Callers recognise failure by a non-empty reason, so a loader that gave none gets this one.
    if (picture.handle == nullptr && picture.reason.empty())
        picture.reason = "the file cannot be read";
    return picture;
}

std::string PreviewPictureNote(const std::string& fileText, const PreviewPicture& picture) {
    if (picture.reason.empty())
        return {};
    return FileNameOf(fileText) + " cannot be used: " + picture.reason + ".";
}

void StartPreview(CMatrixAnimator& animator) {
    animator.Reset();
    animator.m_nOriginX = 0;
    animator.m_nOriginY = 0;
    animator.AllocGrid();
    animator.Step();
}

void RestartPreview(CMatrixAnimator& animator, int effect, const PreviewPicture& picture) {
    animator.m_dwFlags = EffectTable.flags[effect];
    animator.m_nDeltaX = EffectTable.dx[effect];
    animator.m_nDeltaY = EffectTable.dy[effect];
    animator.m_nViewX = 0;
    animator.m_nViewY = 0;
    animator.m_nCellWidth = platform::LONG(EffectTable.width[effect]);
    animator.m_nCellHeight = platform::LONG(EffectTable.height[effect]);
    // Zoom rows start again at a tenth; for other rows m_dZoom is left as it was.
    if ((EffectTable.flags[effect] & EFFECT_ZOOM) != 0)
        animator.m_dZoom = 0.1;
    // An owned handle passes to the animator here, so the same owned picture must not be used for
    // a second restart.
    animator.SetFrame(picture.handle, picture.owned ? TRUE : FALSE);
    animator.AllocGrid();
}

void PreviewTick(CMatrixAnimator& animator, platform::DeviceContext& dc) {
    animator.Step();
    animator.Paint(dc);
}

PaintedSize PaintedExtent(const CMatrixAnimator& animator) {
    // Widened before multiplying: 200,000,000 pixels by 16 columns is 3,200,000,000, too much for
    // 32 bits.
    const std::int64_t cellWidth = animator.m_nCellWidth;
    const std::int64_t cellHeight = animator.m_nCellHeight;
    PaintedSize size{cellWidth, cellHeight};
    if ((animator.m_dwFlags & EFFECT_BITMAP) == 0) {
        size.width = cellWidth * animator.m_nCols;
        size.height = cellHeight * animator.m_nRows;
    }
    // A zero or negative side becomes 1, so a canvas of this size is never empty.
    size.width = std::max<std::int64_t>(size.width, 1);
    size.height = std::max<std::int64_t>(size.height, 1);
    return size;
}

} // namespace effects

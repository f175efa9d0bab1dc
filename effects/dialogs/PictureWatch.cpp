// The effect editor's live picture: the stored File's picture file is
// watched, and a change on disk loads it again as Refresh would.
#include "effects/dialogs/CEffectDlg.h"
#include "effects/PreviewRun.h"

namespace effects {

namespace {

// The File text the row stores: what the preview shows.
std::string StoredFileText(int effect) {
    const char* name = EffectTable.fileName[effect];
    return name != nullptr ? name : "";
}

} // namespace

void CEffectDlg::watchPicture() {
    const std::string file = StoredFileText(m_nEffect);
    if (file.empty() || EffectIsStandardName(file.c_str())) {
        m_pictureWatch.Stop();
        return;
    }
    m_pictureWatch.Watch(*this, {file});
}

void CEffectDlg::reloadPicture() {
    // The row as stored, not the fields as typed: only the picture changed.
    const std::string file = StoredFileText(m_nEffect);
    const PreviewPicture picture = LoadPreviewPicture(m_nEffect, file, LoadPicture);
    showPictureNote(PreviewPictureNote(file, picture));
    RestartPreview(m_animator, m_nEffect, picture);
    clearPreview(); // nothing of the old picture stays
    // A paused preview shows the new picture at once; a running one at its
    // next tick.
    if (m_bPaused)
        StepPreview();
}

} // namespace effects

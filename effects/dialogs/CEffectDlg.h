#pragma once
// The effect editor (template 130): one row of EffectTable with a live
// preview.
//
// The editor works on the row directly. The style radio buttons (Pin,
// Bitmap, Memory) and the animation radio buttons (Scroll, Flip, Zoom)
// change the row's flags at once. The text fields and Single Cycle reach the
// row only through Refresh (the "Refresh" button, and once at the end of
// OnInitDialog), which also restarts the preview. "Close" and Enter run the
// OK exchange into the members (a failing field keeps the editor open);
// values that differ from the row ask "Apply the typed values?" (Apply
// stores them, Discard drops them, Cancel stays). Escape and the close box
// end it with no exchange, storing nothing.
//
// The preview is a CMatrixAnimator drawn on timer PREVIEW_TIMER_ID straight
// into the device context of a PreviewPane placed at m_rcPreview (the
// animator's origin is the widget's own top-left corner); a tick paints the
// grid over the last one. Refresh clears the area, and so does a repaint of
// the whole area (the window uncovered or shown), which then paints the
// grid as it stands. The widget covers
// the whole free area, so every cell and Bitmap pixel that fits there shows
// at any cell size. When the File's picture cannot be used, the note under
// "Refresh" names the file and the reason (no message box; the row is stored
// as always).
//
// The preview's context menu (right-click, or the Menu key once the preview
// has the focus): "Pause" stops the preview timer and keeps the picture,
// "Resume" starts it again at the pace it had; "Step" takes one tick, paused
// or running; "Export Animation..." writes the fields as typed (stored into
// the row, as Refresh stores them) as an animated GIF, the same file the
// batch compiler's preview command writes for that row, and tells where in
// the note. While paused, the note says so. Refresh restarts the preview
// running, also after a pause.
//
// The picture is live: while the stored File names a picture file, the
// editor watches it (timer PICTURE_WATCH_TIMER_ID), and when the file
// changes on disk, by a save in place or a new file renamed over it, the
// preview loads it again within half a second as Refresh would (the row as
// stored; what is typed stays typed). A picture that cannot be used then is
// named in the picture note, and shows again once it is fixed.

#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/dialogs/FileWatchTimer.h"
#include "platform/Types.h"
#include "platform/ui/BrowseEdit.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PreviewPane.h"
#include "res/ResourceIds.h"
#include "stylefile/StyleLayout.h"

#include <cstdint>
#include <string>

namespace effects {

class CEffectDlg : public platform::CDialog {
public:
    enum { IDD = res::IDD_EFFECT_EDITOR };
    using enum res::effect_editor_dlg::Control;

    static constexpr platform::UINT PREVIEW_TIMER_ID = 1234;
    // The timer that looks for changes of the picture file.
    static constexpr platform::UINT PICTURE_WATCH_TIMER_ID = 1235;

    // The top-left corner, in dialog units, of the preview's free area:
    // right of the "Style" and "Animation" boxes and below "Interval:" (a
    // 7-unit margin each); the area runs to the dialog's right and bottom
    // edges. The controls inside it ("Refresh", the picture note) stay in
    // front: the preview never shows over them.
    static constexpr int kPreviewLeftDu = 212;
    static constexpr int kPreviewTopDu = 52;

    // The filter of the File field's browse button.
    // The File's picture, read with the wait cursor up: a BMP file, or a
    // PNG, GIF or JPEG shown as the compile will convert it.
    static platform::HGLOBAL LoadPicture(const char* path, std::string* reason);

    // BMP files, and the pictures the compile converts.
    static constexpr const char* kFileFilter = stylefile::kBmpFilter;

    // The note's status line while the preview is paused.
    static constexpr const char* kPausedStatus = "Paused: right-click for Resume";
    // The question of "Close" when the fields differ from the row.
    static constexpr const char* kApplyQuestion = "Apply the typed values?";

    // The preview's context menu.
    enum : platform::UINT { ID_PREVIEW_PAUSE = 1, ID_PREVIEW_STEP, ID_PREVIEW_EXPORT };
    // The save dialog of "Export Animation...".
    static constexpr const char* kExportTitle = "Export Animation";
    static constexpr const char* kExportFilter = "GIF images (*.gif)|*.gif|All Files (*.*)|*.*||";
    // Ticks in an exported animation: 10 seconds at the default interval,
    // enough for Zoom to reach full size ten times over, for three rounds of
    // the longest built-in strip (29 frames) and for several of the Memory
    // style's redraws (every 21 steps).
    static constexpr std::uint32_t kExportTicks = 100;

    // `pParent` may be null (the list passes none). The caller sets
    // m_nEffect (0 to EFFECT_COUNT - 1) before DoModal.
    explicit CEffectDlg(platform::CDialog* pParent = nullptr);
    ~CEffectDlg() override;

    // Members of the exchange; values of the last exchange (UTF-8 text).
    std::string m_strFile;         // File, at most 255 characters
    platform::LONG m_nDX;          // DX
    platform::LONG m_nDY;          // DY
    platform::DWORD m_nInterval;   // Interval, milliseconds
    platform::BOOL m_bSingleCycle; // Single Cycle check box
    platform::DWORD m_nHeight;     // Height, pixels
    platform::DWORD m_nWidth;      // Width, pixels
    platform::BrowseEdit m_editFile;
    int m_nEffect;              // the EffectTable row being edited
    CMatrixAnimator m_animator; // the preview
    // The preview's free area in client pixels (the preview widget's
    // geometry; the animator paints from its top-left corner and whatever
    // lies beyond is clipped); left is INT_MAX until OnInitDialog places it.
    platform::RECT m_rcPreview;
    // What the picture note says: empty, or the File's name and why its
    // picture cannot be used.
    std::string m_strPictureNote;
    // What the preview last did, under the picture note: kPausedStatus while
    // paused, where "Export Animation..." wrote its file; empty otherwise.
    std::string m_strPreviewStatus;
    platform::UINT m_nTimer;  // the running preview timer, 0 for none
    platform::BOOL m_bPaused; // the preview's timer is stopped by "Pause"
    // The interval the preview was started with by the last Refresh.
    platform::DWORD m_nPreviewInterval;

    void DoDataExchange(platform::DataExchange& dx) override;
    platform::BOOL OnInitDialog() override;
    // "Close" and Enter: the exchange (a failing field keeps the editor
    // open); typed values that differ from the row ask kApplyQuestion first:
    // Apply stores them as Refresh would, Discard leaves the row as the last
    // Refresh stored it, Cancel keeps the editor open.
    void OnOK() override;
    // A preview tick: Step, then Paint into the preview widget.
    void OnTimer(platform::UINT nIDEvent) override;
    // Stops the preview timer.
    void OnDestroy() override;

    void OnRefresh();
    // A style or animation radio button: one handler for the six, bound
    // from the list of buttons and their choices.
    void OnChoice(EffectChoice choice);

    // Shows the row's style and animation choices on the six radio buttons.
    void SyncRadioButtons();
    // Stores the fields into the row (also after a failed field, with the
    // members as they are) and restarts the preview with it.
    void Refresh();

    // The preview's context menu at `globalPos`, and its commands.
    void OnPreviewMenu(const platform::POINT& globalPos);
    void PauseOrResume();
    void StepPreview();
    void ExportAnimation();

private:
    void StoreToTable();
    void storeMembers();
    // Whether the members (after an exchange) differ from the row.
    bool typedDiffersFromRow() const;
    // Stops the preview timer, if one runs.
    void stopTimer();
    void previewTick();
    void loadFromTable();
    void placePreview();
    // The note under "Refresh", shown whole: the picture note, then the
    // preview's status on a line of its own.
    void showPictureNote(const std::string& note);
    void showPreviewStatus(const std::string& status);
    void showNote();
    // Empties the preview area (the dialog's background colour).
    void clearPreview();

    // The live picture (PictureWatch.cpp): watches the stored File's
    // picture, and loads it again when it has changed.
    void watchPicture();
    void reloadPicture();

    platform::PreviewPaneRef m_preview; // owned by the window
    FileWatchTimer m_pictureWatch{PICTURE_WATCH_TIMER_ID};
};

} // namespace effects

#pragma once
// A pane in a dialog's client area that shows a drawing surface: whatever
// is drawn through its device context appears after the next repaint, which
// each drawing call asks for; the surface keeps its last picture between
// draws, so parts that a draw does not touch keep showing what was there.
// The surface starts in the window's background colour and follows the
// pane's size, keeping its pixels (new parts in the background colour).
// Clear empties it. With a repaint handler, a repaint of the whole pane that
// no drawing asked for (it was uncovered, shown, resized) clears it too and
// has the handler draw the picture again, so nothing stale outlives it.
//
// A context menu belongs to whoever sets the pane's context-menu handler: a
// right-click on the pane and the Menu key while it has the focus call it;
// a click gives the pane the focus.

#include "platform/DeviceContext.h"
#include "platform/ui/WindowHandle.h"

#include <functional>
#include <memory>

namespace platform {

class CDialog;

class PreviewPane {
public:
    virtual ~PreviewPane() = default;

    // The context that draws onto the pane's surface, in pane pixels.
    virtual DeviceContext& Dc() = 0;
    // Puts the pane behind the dialog's controls and hides the parts of it
    // that they cover, so that nothing drawn shows over a control. Controls
    // not explicitly hidden count; call again after moving one.
    virtual void KeepClearOfSiblings() = 0;
    // Fills the surface with the background colour.
    virtual void Clear() = 0;
    // `handler` draws the current picture through the context it is given
    // (after a clear, on a repaint of the whole pane); null for none.
    virtual void SetRepaintHandler(std::function<void(DeviceContext&)> handler) = 0;
    // `handler` gets the global position where the menu is to appear: the
    // mouse pointer's, or for a key the pane's top-left corner. Null leaves
    // the context menu to the dialog, as without a handler.
    virtual void SetContextMenuHandler(std::function<void(const POINT& globalPos)> handler) = 0;

    // A reference that is empty once the window has destroyed the pane.
    std::weak_ptr<PreviewPane> Ref() const { return m_self; }

protected:
    PreviewPane() = default;

private:
    // Shares nothing: it only tells references when the pane has gone.
    std::shared_ptr<PreviewPane> m_self{this, [](PreviewPane*) {}};
};

// A reference to a pane owned by its window: empty once the window has
// destroyed it, so an owner that outlives the window never dangles.
using PreviewPaneRef = std::weak_ptr<PreviewPane>;

// Creates a pane in the client area of `dialog` (whose window exists) at
// `pixels`, owned by the window; an empty reference without a window.
PreviewPaneRef CreatePreviewPane(CDialog& dialog, const RECT& pixels);

} // namespace platform

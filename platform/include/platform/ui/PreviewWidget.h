#pragma once
// The Qt back end's preview pane (see PreviewPane.h): a widget painted from
// a QImage surface.

#include "platform/DeviceContext.h"
#include "platform/ui/PreviewPane.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>

namespace platform {

class PreviewWidget : public QWidget, public PreviewPane {
    Q_OBJECT

public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // The context that draws onto this widget's surface, in widget pixels.
    DeviceContext& Dc() override { return *m_dc; }

    // Puts the widget behind its sibling widgets and hides the parts of it
    // that they cover, so that nothing drawn shows over a control. Siblings
    // not explicitly hidden count; call again after moving one.
    void KeepClearOfSiblings() override;
    const QImage& Surface() const { return m_surface; }

    // Fills the surface with the widget's background colour.
    void Clear() override;
    // `handler` draws the current picture through the context it is given
    // (after a clear, on a repaint of the whole widget); null for none.
    void SetRepaintHandler(std::function<void(DeviceContext&)> handler) override;

    // `handler` gets the global position where the menu is to appear: the
    // mouse pointer's, or for a key the widget's top-left corner. Null
    // leaves the context menu to the widget's parent, as without a handler.
    void SetContextMenuHandler(std::function<void(const POINT& globalPos)> handler) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage blankSurface(const QSize& size) const;
    // The drawing asked for `rect` to be shown.
    void drawn(const QRect& rect);

    QImage m_surface; // declared before m_dc, which draws onto it
    std::unique_ptr<DeviceContext> m_dc;
    std::function<void(const POINT&)> m_contextMenu;
    std::function<void(DeviceContext&)> m_repaint;
    QRegion m_asked;          // what drawing asked to show since the last paint
    bool m_redrawing = false; // the repaint handler is drawing
};

// A reference to a preview widget owned by its window: null once the window
// has destroyed it, so an owner that outlives the window never dangles.
using PreviewWidgetRef = QPointer<PreviewWidget>;

} // namespace platform

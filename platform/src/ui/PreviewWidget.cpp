/*
 * Keeps a picture in an off-screen image that callers draw on through a device context, and copies
 * it to the screen when Qt asks for a paint. Each draw the context reports adds its rectangle to
 * m_asked and schedules an update. A paint compares the area to be shown with m_asked to tell the
 * program's own drawing from a repaint that came from elsewhere, and runs the repaint handler just
 * for the latter. Resizing replaces the image, so the context looks it up through a callback
 * instead of holding it.
 */
#include "platform/ui/PreviewWidget.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageSurface.h"
#include "platform/ui/QtBackEnd.h"

#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

namespace platform {

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent), m_surface(blankSurface(size())),
      m_dc(std::make_unique<DeviceContext>([this] { return PixelsOf(m_surface); })) {
    // The surface covers the whole widget and is painted opaquely.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dc->SetDrawnCallback([this](const RECT& r) {
        drawn(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    });
}

void PreviewWidget::drawn(const QRect& rect) {
    // The repaint handler draws inside a paint event, which shows it.
    if (m_redrawing)
        return;
    m_asked += rect;
    update(rect);
}

void PreviewWidget::Clear() {
    m_surface.fill(palette().color(backgroundRole()));
    m_asked += rect();
    update();
}

void PreviewWidget::SetRepaintHandler(std::function<void(DeviceContext&)> handler) {
    m_repaint = std::move(handler);
}

PreviewWidget::~PreviewWidget() = default;

QImage PreviewWidget::blankSurface(const QSize& size) const {
    // At least 1 by 1, because a QImage of size 0 is null and cannot be painted on.
    QImage surface(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    surface.fill(palette().color(backgroundRole()));
    return surface;
}

void PreviewWidget::KeepClearOfSiblings() {
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    lower();
    QRegion shown(rect());
    // Sibling geometry is in the parent's coordinates, the mask in this widget's: with the pane at
    // (10, 10), a sibling at (30, 20) is cut out at (20, 10). The mask is a snapshot, so call this
    // again after siblings move, appear or hide.
    for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (sibling != this && !sibling->isHidden())
            shown -= QRegion(sibling->geometry().translated(-pos()));
    setMask(shown);
}

void PreviewWidget::SetContextMenuHandler(std::function<void(const POINT&)> handler) {
    m_contextMenu = std::move(handler);
    setFocusPolicy(m_contextMenu ? Qt::ClickFocus : Qt::NoFocus);
}

void PreviewWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_contextMenu) {
        event->ignore();
        return;
    }
    event->accept();
    m_contextMenu(ToPoint(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                      : mapToGlobal(QPoint(0, 0))));
}

void PreviewWidget::paintEvent(QPaintEvent* event) {
    // The whole widget: what its mask leaves of it.
    const QRegion whole = mask().isEmpty() ? QRegion(rect()) : mask() & rect();
    const bool full = (whole - event->region()).isEmpty();
    // After Clear, m_asked covers the whole widget, so that paint just copies the image. If just
    // the left half was drawn but all of it must be painted, the right half is unaccounted for and
    // the handler redraws everything.
    if (m_repaint && full && !(whole - m_asked).isEmpty()) {
        m_surface.fill(palette().color(backgroundRole()));
        m_redrawing = true;
        m_repaint(*m_dc);
        m_redrawing = false;
    }
    m_asked = QRegion();
    QPainter painter(this);
    painter.drawImage(event->rect(), m_surface, event->rect());
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
    QImage grown = blankSurface(event->size());
    QPainter painter(&grown);
    painter.drawImage(0, 0, m_surface);
    // The painter must let go of the image before it is moved away.
    painter.end();
    m_surface = std::move(grown); // the context asks for its pixels at each draw
    QWidget::resizeEvent(event);
}

PreviewPaneRef CreatePreviewPane(CDialog& dialog, const RECT& pixels) {
    if (dialog.ClientArea() == nullptr)
        return {};
    auto* pane = new PreviewWidget(ToWidget(dialog.ClientArea()));
    dialog.PlaceChild(ToHwnd(pane), pixels);
    return pane->Ref();
}

} // namespace platform

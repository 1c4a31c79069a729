#include "ui/ArcView.h"

#include <QPainter>

namespace vexlo {

ArcView::ArcView(QWidget *parent) : View(parent) {}

QPainterPath ArcView::shape(const QSizeF &size)
{
    const double w = size.width(), h = size.height(), rise = 0.3 * h;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(w, rise);
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.lineTo(0, rise);
    // A control point as far above the top as the sides start below it puts the curve's
    // apex exactly on the top edge.
    path.quadTo(w / 2.0, -rise, w, rise);
    path.closeSubpath();
    return path;
}

void ArcView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(size()), Qt::white);
}

} // namespace vexlo

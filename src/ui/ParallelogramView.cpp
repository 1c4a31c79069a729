/*
 * Paints a white parallelogram over the view's background; the static shape builds the outline
 * from any size.
 */
#include "ui/ParallelogramView.h"

#include <QPainter>

namespace vexlo {

ParallelogramView::ParallelogramView(QWidget *parent) : View(parent) {}

QPainterPath ParallelogramView::shape(const QSizeF &size)
{
    // The slant is 0.08 of the width, so at width 100 the top edge runs from 8 to 100 and the
    // bottom edge from 0 to 92.
    const double w = size.width(), h = size.height(), d = 0.08 * w;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(d, 0);
    path.lineTo(w, 0);
    path.lineTo(w - d, h);
    path.lineTo(0, h);
    path.lineTo(d, 0);
    path.closeSubpath();
    return path;
}

void ParallelogramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(size()), Qt::white);
}

} // namespace vexlo

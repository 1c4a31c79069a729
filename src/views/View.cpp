/*
 * Supplies the base widget, which paints its own rounded background and inner border and gathers
 * layout requests into single passes. `setNeedsLayout` marks a pass pending and queues
 * `layoutIfNeeded` on the environment's scheduler. A resize runs a pass at once. `runLayoutPass`
 * clears the pending flag, refuses to re-enter itself and calls `layoutSubviews`. `paintLayer` is
 * free drawing that views and buttons share, and `EdgePin` watches a parent's resizes so that a
 * child keeps filling it.
 */
#include "views/View.h"

#include "core/Environment.h"
#include "views/Animation.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace vexlo {
namespace {

// `EdgePin` is a QObject child of the pinned view, so it is deleted together with that view; it
// filters the parent's events, not the view's own.
class EdgePin final : public QObject
{
public:
    EdgePin(QWidget *view) : QObject(view), pinned(view)
    {
        if (QWidget *parent = view->parentWidget()) {
            parent->installEventFilter(this);
            // The view is sized at once because the filter only reacts to later resizes. A view
            // that has no parent at this point is never pinned, even if it gets a parent later.
            view->setGeometry(parent->rect());
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only resize events of the view's current parent move it, and the QPointer check skips
        // the work once the view has been destroyed.
        if (event->type() == QEvent::Resize && pinned && watched == pinned->parentWidget())
            pinned->setGeometry(pinned->parentWidget()->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> pinned;
};

} // namespace

void pinToParentEdges(QWidget *view)
{
    // No pointer is kept because the view owns the pin through QObject parenting.
    new EdgePin(view);
}

View::View(QWidget *parent) : QWidget(parent) {}

void View::setBackgroundColor(const QColor &color)
{
    background = color;
    update();
}

void View::setCornerRadius(double value)
{
    radius = value;
    update();
}

void View::setBorderWidth(double value)
{
    border = value;
    update();
}

void View::setBorderColor(const QColor &color)
{
    borderCol = color;
    update();
}

double View::alpha() const
{
    return viewAlpha(this);
}

void View::setAlpha(double value)
{
    setViewAlpha(this, value);
}

void View::setNeedsLayout()
{
    // A request made before the queued call runs stops here, so three calls in one turn of the
    // event loop give one pass.
    if (layoutPending)
        return;
    layoutPending = true;
    Environment::current().scheduler().async(this, [this] { layoutIfNeeded(); });
}

void View::layoutIfNeeded()
{
    if (layoutPending)
        runLayoutPass();
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runLayoutPass();
}

void View::runLayoutPass()
{
    // The flag is cleared before `layoutSubviews` runs, so a `setNeedsLayout` made inside the pass
    // queues a new pass instead of being swallowed.
    layoutPending = false;
    // A pass that resizes this view from inside itself must not start another.
    if (inLayout)
        return;
    inLayout = true;
    ++passes;
    layoutSubviews();
    inLayout = false;
}

void View::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
}

void View::paintBackground(QPainter &painter)
{
    paintLayer(painter, QRectF(rect()), background, radius, border, borderCol);
}

void paintLayer(QPainter &painter, const QRectF &bounds, const QColor &background,
                double cornerRadius, double borderWidth, const QColor &borderColor)
{
    const bool hasBorder = borderWidth > 0.0 && borderColor.alpha() > 0;
    if (background.alpha() == 0 && !hasBorder)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With bounds of 100 by 40 and a radius of 30, the radius is capped at 20, which makes the
    // short ends full half-circles.
    const double r = std::clamp(cornerRadius, 0.0, std::min(bounds.width(), bounds.height()) / 2.0);
    QPainterPath outline;
    outline.addRoundedRect(bounds, r, r);
    if (background.alpha() > 0)
        painter.fillPath(outline, background);
    if (hasBorder) {
        // The border lies inside the bounds, as the platform draws it.
        const double half = borderWidth / 2.0;
        // A stroke is centred on its path, so it is drawn half a width inside the bounds with a
        // smaller radius: for radius 20 and border 4, the rectangle is inset by 2 and uses radius
        // 18.
        const double innerRadius = std::max(0.0, r - half);
        painter.setPen(QPen(borderColor, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), innerRadius,
                                innerRadius);
    }
    painter.restore();
}

} // namespace vexlo

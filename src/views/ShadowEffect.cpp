#include "views/ShadowEffect.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace vexlo {

ShadowEffect::ShadowEffect(QObject *parent) : QGraphicsEffect(parent) {}

void ShadowEffect::setColor(const QColor &color)
{
    shadowColor = color;
    update();
}

void ShadowEffect::setShadowOpacity(double value)
{
    opacity = std::clamp(value, 0.0, 1.0);
    update();
}

void ShadowEffect::setOffset(const QPointF &offset)
{
    shadowOffset = offset;
    updateBoundingRect();
}

void ShadowEffect::setBlurRadius(double value)
{
    radius = std::max(0.0, value);
    updateBoundingRect();
}

void ShadowEffect::setShadowPath(const QPainterPath &shape)
{
    path = shape;
    cornerRadius = -1.0;
    pathInset = -1.0;
    updateBoundingRect();
}

void ShadowEffect::setShadowRoundedRect(const QRectF &rect, double corner)
{
    path = roundedRectPath(rect, std::max(0.0, corner));
    roundedRect = rect;
    cornerRadius = std::max(0.0, corner);
    pathInset = -1.0;
    updateBoundingRect();
}

void ShadowEffect::setShadowPathInset(double inset)
{
    pathInset = inset;
    path = QPainterPath();
    cornerRadius = -1.0;
    updateBoundingRect();
}

QPainterPath ShadowEffect::effectivePath(const QRectF &bounds) const
{
    if (!path.isEmpty())
        return path;
    QPainterPath shape;
    const double inset = std::max(0.0, pathInset);
    shape.addRect(bounds.adjusted(inset, inset, -inset, -inset));
    return shape;
}

void ShadowEffect::setShadowEnabled(bool on)
{
    enabled = on;
    updateBoundingRect();
}

void ShadowEffect::setContentOpacity(double value)
{
    content = std::clamp(value, 0.0, 1.0);
    update();
}

QRectF ShadowEffect::boundingRectFor(const QRectF &rect) const
{
    if (!enabled || opacity <= 0.0)
        return rect;
    const QRectF shape = effectivePath(rect).boundingRect();
    return rect.united(shadowReach(shape, shadowOffset, radius));
}

ShadowSlices ShadowEffect::shadowSlices(const QRectF &bounds, double scale) const
{
    // At another scale the shadow is made at that scale, in device pixels, as sharp as the
    // widget it falls from.
    const auto scaled = [scale](const QRectF &rect) {
        return QRectF(rect.topLeft() * scale, rect.size() * scale);
    };
    const QRgb color = shadowColor.rgba();
    const double blur = radius * scale;
    if (cornerRadius >= 0.0)
        return renderShadowSlices(scaled(roundedRect), cornerRadius * scale, color, blur);
    if (path.isEmpty())
        return renderShadowSlices(scaled(effectivePath(bounds).boundingRect()), 0.0, color, blur);
    const QPainterPath shape = scale == 1.0 ? path : QTransform::fromScale(scale, scale).map(path);
    return renderShadowSlices(shape, color, blur);
}

void ShadowEffect::draw(QPainter *painter)
{
    const double previous = painter->opacity();
    painter->setOpacity(previous * content);
    // Device pixels per point: the painter's own scale (the phone screen shown larger or
    // smaller on the desktop) times the device's pixel ratio. Widgets only ever paint
    // upright; a turned painter (none of the game's) gets the shadow made at one pixel per
    // point.
    const QTransform world = painter->worldTransform();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const bool upright = world.type() <= QTransform::TxScale && world.m11() > 0.0 && world.m11() == world.m22();
    const double scale = upright ? world.m11() * dpr : 1.0;
    if (enabled && opacity > 0.0 && shadowColor.alpha() > 0) {
        painter->save();
        painter->setOpacity(painter->opacity() * opacity);
        if (scale == 1.0 || !upright) {
            const ShadowSlices slices = shadowSlices(sourceBoundingRect(Qt::LogicalCoordinates), 1.0);
            drawShadowSlices(*painter, slices, slices.topLeft + shadowOffset);
        } else {
            const ShadowSlices slices = shadowSlices(sourceBoundingRect(Qt::LogicalCoordinates), scale);
            const QPointF origin = world.map(QPointF(0.0, 0.0)) * dpr;
            painter->setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
            drawShadowSlices(*painter, slices, origin + slices.topLeft + shadowOffset * scale);
        }
        painter->restore();
    }
    // An opaque widget painted straight into its window is drawn in place. Otherwise the
    // source comes as a pixmap in device pixels, drawn without the painter's transform (as
    // the toolkit's own drop shadow does): a see-through widget is blended as one picture,
    // not part by part, and drawSource() leaves out or misplaces nested widgets rendered
    // into another picture or at a device pixel ratio other than 1.
    if (content >= 1.0 && paintsIntoWindow(painter)) {
        drawSource(painter);
    } else {
        QPoint origin;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &origin, QGraphicsEffect::NoPad);
        if (!pixmap.isNull()) {
            painter->setWorldTransform(QTransform());
            painter->drawPixmap(origin, pixmap);
            painter->setWorldTransform(world);
        }
    }
    painter->setOpacity(previous);
}

bool ShadowEffect::paintsIntoWindow(const QPainter *painter) const
{
    const auto *widget = qobject_cast<const QWidget *>(parent());
    QBackingStore *store = widget ? widget->window()->backingStore() : nullptr;
    return store && painter->device() == store->paintDevice() && painter->device()->devicePixelRatio() == 1.0;
}

} // namespace vexlo

/*
 * Draws a widget with a blurred shadow beneath it and applies the widget's own opacity in the same
 * pass. Setters store a value and then either repaint or, when the painted area changes, recompute
 * the bounding rect. boundingRectFor widens the widget's area by the blur spread around the offset
 * shadow shape. draw takes the shape from effectivePath and gets its blurred image from
 * shadowImage, which rebuilds it only when shape, colour or radius changed, then paints the source
 * over it. blurImage approximates a Gaussian with three pairs of box passes from boxPass.
 */
#include "ShadowEffect.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexlo {
namespace {

// One horizontal or vertical box pass over premultiplied ARGB pixels.
void boxPass(QImage &image, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    // A line is a row when horizontal and a column otherwise; each line is copied out first
    // because the results are written back into the same image.
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = horizontal
                                       ? reinterpret_cast<const QRgb *>(image.constScanLine(l))[i]
                                       : reinterpret_cast<const QRgb *>(image.constScanLine(i))[l];
        // Running sums per channel: each step drops the pixel leaving the window and adds the one
        // entering it, so a line costs linear time whatever the radius.
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int index, int sign) {
            // Pixels beyond the edge count as transparent black while the divisor stays the full
            // window, so edges fade: radius 1 over alphas 255,0,0 gives 85 at the first pixel.
            if (index < 0 || index >= length)
                return;
            const QRgb p = line[std::size_t(index)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            const QRgb out =
                qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            if (horizontal)
                reinterpret_cast<QRgb *>(image.scanLine(l))[i] = out;
            else
                reinterpret_cast<QRgb *>(image.scanLine(i))[l] = out;
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

void blurImage(QImage &image, double sigma)
{
    if (sigma <= 0.0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this width approximate the Gaussian (Wells, 1986).
    const int box = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0))));
    const int r = box / 2;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, r, true);
        boxPass(image, r, false);
    }
}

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
    // An explicit path switches the inset off, and setting an inset clears the path, so only the
    // later of the two calls applies.
    pathInset = -1.0;
    updateBoundingRect();
}

void ShadowEffect::setShadowPathInset(double inset)
{
    pathInset = inset;
    path = QPainterPath();
    updateBoundingRect();
}

QPainterPath ShadowEffect::effectivePath(const QRectF &bounds) const
{
    if (!path.isEmpty())
        return path;
    QPainterPath shape;
    // A negative inset, such as the default -1, means the bounds themselves.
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
    // The blur reaches this far past the shape: radius 3 adds 5.5 on each side. A disabled or
    // fully transparent shadow leaves the rect unchanged.
    const double spread = radius * 1.5 + 1.0;
    return rect.united(shape.translated(shadowOffset).adjusted(-spread, -spread, spread, spread));
}

QImage ShadowEffect::shadowImage(const QPainterPath &shape, QPointF &topLeft)
{
    // Offset and opacity are not part of the cache key because they are applied when the image is
    // drawn.
    if (shape == cachedShape && shadowColor == cachedColor && radius == cachedRadius &&
        !cached.isNull()) {
        topLeft = cachedTopLeft;
        return cached;
    }
    const double spread = radius * 1.5 + 1.0;
    const QRectF area = shape.boundingRect().adjusted(-spread, -spread, spread, spread);
    // One extra pixel covers the fraction lost when the fractional size is truncated.
    QImage image(area.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        p.fillPath(shape, shadowColor);
    }
    blurImage(image, radius / 2.0);
    cached = image;
    cachedShape = shape;
    cachedColor = shadowColor;
    cachedRadius = radius;
    cachedTopLeft = topLeft = area.topLeft();
    return cached;
}

void ShadowEffect::draw(QPainter *painter)
{
    const double previous = painter->opacity();
    // Content opacity scales both the shadow and the source drawn below; the painter's opacity is
    // restored at the end.
    painter->setOpacity(previous * content);
    if (enabled && opacity > 0.0 && shadowColor.alpha() > 0) {
        const QPainterPath shape = effectivePath(sourceBoundingRect(Qt::LogicalCoordinates));
        QPointF topLeft;
        const QImage image = shadowImage(shape, topLeft);
        painter->save();
        painter->setOpacity(painter->opacity() * opacity);
        painter->drawImage(topLeft + shadowOffset, image);
        painter->restore();
    }
    // The source as a pixmap in device pixels, drawn without the painter's transform (as the
    // toolkit's own drop shadow does): drawSource() misplaces nested widgets rendered at a
    // device pixel ratio other than 1.
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &origin, QGraphicsEffect::NoPad);
    if (!pixmap.isNull()) {
        const QTransform transform = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(origin, pixmap);
        painter->setWorldTransform(transform);
    }
    painter->setOpacity(previous);
}

} // namespace vexlo

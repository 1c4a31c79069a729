#pragma once

#include "views/Shadow.h"

#include <QColor>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

namespace vexlo {

// A layer shadow as the phone platform draws it: a blurred copy of a shadow path (by
// default the widget's bounds) in one colour, moved by an offset and drawn under the
// widget, outside its bounds too. It also carries the widget's own opacity, because a
// widget holds only one graphics effect.
class ShadowEffect final : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit ShadowEffect(QObject *parent = nullptr);

    const QColor &color() const { return shadowColor; }
    void setColor(const QColor &color);
    // The shadow's opacity, multiplied into the colour's own alpha.
    double shadowOpacity() const { return opacity; }
    void setShadowOpacity(double value);
    const QPointF &offset() const { return shadowOffset; }
    void setOffset(const QPointF &offset);
    // The platform's blur radius; the blur's standard deviation is half of it.
    double blurRadius() const { return radius; }
    void setBlurRadius(double value);
    // In the widget's coordinates; an empty path stands for the widget's bounds.
    const QPainterPath &shadowPath() const { return path; }
    void setShadowPath(const QPainterPath &path);
    // A rounded rectangle as the shadow path. Rectangles, rounded or not (the bounds and an
    // inset), cast their shadow from a small picture of their corners, whatever their size.
    void setShadowRoundedRect(const QRectF &rect, double cornerRadius);
    // With an inset, the shadow path is the widget's current bounds inset by that much on
    // every side, following the widget as it resizes.
    void setShadowPathInset(double inset);
    // The path the shadow is drawn from, for a widget of the given bounds.
    QPainterPath effectivePath(const QRectF &bounds) const;
    bool shadowEnabled() const { return enabled; }
    void setShadowEnabled(bool on);

    // Opacity of the widget itself and its shadow, 0 to 1.
    double contentOpacity() const { return content; }
    void setContentOpacity(double value);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    // The shadow of a widget of the given bounds at `scale` device pixels per point, from
    // the shadows already made when one fits.
    ShadowSlices shadowSlices(const QRectF &bounds, double scale) const;
    // Whether the painter draws straight into the window of the widget, at one device pixel
    // per point.
    bool paintsIntoWindow(const QPainter *painter) const;

    QColor shadowColor = Qt::black;
    double opacity = 0.0;
    QPointF shadowOffset{0.0, -3.0};
    double radius = 3.0;
    QPainterPath path;
    QRectF roundedRect;
    double cornerRadius = -1.0;
    double pathInset = -1.0;
    bool enabled = true;
    double content = 1.0;
};

} // namespace vexlo

#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <vector>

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
    QImage shadowImage(const QPainterPath &shape, QPointF &topLeft);

    QColor shadowColor = Qt::black;
    double opacity = 0.0;
    QPointF shadowOffset{0.0, -3.0};
    double radius = 3.0;
    QPainterPath path;
    double pathInset = -1.0;
    bool enabled = true;
    double content = 1.0;

    QImage cached;
    QPointF cachedTopLeft;
    QPainterPath cachedShape;
    QColor cachedColor;
    double cachedRadius = -1.0;
};

// Blurs an 8-bit coverage mask in place with three box passes, close to a Gaussian blur of
// the given standard deviation. Other formats are converted to their alpha channel first.
void blurAlpha(QImage &mask, double sigma);

// How much of each pixel of a line of `length` pixels the span [from, to) covers, blurred as
// `blurAlpha` blurs a mask's rows. A blurred rectangle is the product of the blurred spans of
// its two sides.
std::vector<float> blurredSpan(int length, double from, double to, double sigma);

// The shadow `shape` casts in `color` with a blur of `radius`, as an image, and where the
// image's top left corner goes.
QImage renderShadow(const QPainterPath &shape, QRgb color, double radius, QPointF &topLeft);

} // namespace vexlo

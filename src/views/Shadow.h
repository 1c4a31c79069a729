#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <vector>

namespace vexlo {

// Shadows as the phone platform casts them under a layer: the shape filled in one colour and
// blurred, the blur's standard deviation half the platform's blur radius. Everything that
// casts a shadow (the shadow effect, the card stage) makes it here, and the shadows already
// made are kept here for all of them.

// How far a shadow blurred with `radius` reaches past the shape that casts it, on every side.
double shadowSpread(double radius);
// Where the shadow of a shape with these bounds, moved by `offset`, falls.
QRectF shadowReach(const QRectF &shape, const QPointF &offset, double radius);

// The outline of `rect` with corners of `cornerRadius` (square ones for 0 or less).
QPainterPath roundedRectPath(const QRectF &rect, double cornerRadius);

// A shadow as a picture and how to stretch it. For a rectangle with rounded corners (a
// radius of 0 for square ones) the picture is the shadow of the same shape with its straight
// sides cut down until one column and one row stand for all of their length, so a large
// shadow costs no more than a small one to make and keep; for any other shape it is the
// whole shadow, stretched nowhere.
struct ShadowSlices
{
    QImage image;
    // Where the whole shadow's top left corner goes.
    QPointF topLeft;
    // The column and the row of the picture that stand for the straight sides, and how many
    // more times each repeats in the whole shadow.
    QPoint middle;
    QSize repeat;

    QSize size() const { return image.size() + repeat; }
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
// The same for `rect` with corners of `cornerRadius` (square ones for 0 or less), without
// the painter: quicker, and the same to within a few levels of alpha.
QImage renderShadow(const QRectF &rect, double cornerRadius, QRgb color, double radius,
                    QPointF &topLeft);

// The shadow of `rect` with corners of `cornerRadius`, cut down to its slices; made once.
ShadowSlices renderShadowSlices(const QRectF &rect, double cornerRadius, QRgb color, double radius);
// The whole shadow of any other shape; made once.
ShadowSlices renderShadowSlices(const QPainterPath &shape, QRgb color, double radius);

// The shadow of `rect` (square corners) on a picture of `canvas` pixels whose top left corner
// is the origin of `rect`'s coordinates, for a picture the shape itself is then painted
// into; made once.
QImage renderShadowOnCanvas(const QSize &canvas, const QRectF &rect, QRgb color, double radius);

// Draws the whole shadow with its top left corner at `at`, rounded to whole pixels.
void drawShadowSlices(QPainter &painter, const ShadowSlices &slices, const QPointF &at);

} // namespace vexlo

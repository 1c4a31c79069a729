#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace vexlo {

// A picture of the bundle, looked up by name: an SVG drawn sharp at any size, or a bitmap
// (PNG, JPEG). A picture that cannot be found or read is null and draws nothing.
class Image
{
public:
    Image() = default;
    explicit Image(const QImage &bitmap);

    // The picture "name.svg", else "name.png", else "name.jpg" of the current bundle.
    static Image named(const QString &name);
    static Image fromFile(const QString &path);
    // The picture of a file of the bundle, read once and kept, like `named`: drawn again at
    // the same size and place, it is copied from its kept rendering.
    static Image bundleFile(const QString &path);

    bool isNull() const { return !svg && bitmap.isNull(); }
    const QString &name() const { return pictureName; }
    // The natural size in points (an SVG's own width and height).
    QSizeF size() const;

    // Draws the picture stretched over `target`.
    void draw(QPainter &painter, const QRectF &target) const;
    // Draws it in one colour, keeping only its shape (the platform's template rendering).
    void drawTinted(QPainter &painter, const QRectF &target, const QColor &tint) const;
    // Renders it at the given size in device pixels.
    QImage toImage(const QSize &pixels) const;

private:
    void drawVector(QPainter &painter, const QRectF &target) const;

    std::shared_ptr<QSvgRenderer> svg;
    // Tells this SVG's renderings apart in the pixmap cache.
    quint64 svgKey = 0;
    QImage bitmap;
    QString pictureName;
};

// The rectangle that fits a picture of `content` size into `bounds`, keeping its aspect
// ratio and centred (the platform's aspect fit).
QRectF aspectFitRect(const QSizeF &content, const QRectF &bounds);
QRectF aspectFillRect(const QSizeF &content, const QRectF &bounds);

} // namespace vexlo

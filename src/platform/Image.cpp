/*
 * Loads pictures from SVG or bitmap files and draws them scaled into a rectangle, optionally
 * recoloured with a tint. Pictures fetched by name are remembered in a table held by the current
 * environment. An Image holds either a shared SVG renderer or a bitmap, and size and draw check
 * the renderer first. The two free functions place content of one size inside bounds, by fitting
 * it or by filling them.
 */
#include "Image.h"

#include "Environment.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace vexlo {
namespace {

// Pictures of the environment's bundle already read, by name: a screen asks for the same
// icon once per row, and a bundle's files do not change while it is in use.
struct NamedImages
{
    QHash<QString, Image> byName;
};

} // namespace

Image::Image(const QImage &image) : bitmap(image) {}

Image Image::named(const QString &name)
{
    Environment &environment = Environment::current();
    auto &cache = environment.shared<NamedImages>().byName;
    // A name whose files were all missing is cached too, as an empty image, so later calls do not
    // search the bundle again.
    if (const auto found = cache.constFind(name); found != cache.cend())
        return *found;
    Image image;
    // The first extension the bundle has a file for wins, so an SVG is preferred over a PNG of the
    // same name.
    for (const char *extension : {"svg", "png", "jpg"}) {
        const QString path = environment.bundle().path(name, QLatin1String(extension));
        if (!path.isEmpty()) {
            image = fromFile(path);
            image.pictureName = name;
            break;
        }
    }
    cache.insert(name, image);
    return image;
}

Image Image::fromFile(const QString &path)
{
    Image image;
    image.pictureName = QFileInfo(path).completeBaseName();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto renderer = std::make_shared<QSvgRenderer>(path);
        // An SVG that fails to parse leaves both the renderer and the bitmap empty.
        if (renderer->isValid())
            image.svg = std::move(renderer);
    } else {
        image.bitmap.load(path);
    }
    return image;
}

QSizeF Image::size() const
{
    // An SVG with an empty view box reports its default size instead.
    if (svg)
        return svg->viewBoxF().size().isEmpty() ? QSizeF(svg->defaultSize())
                                                : svg->viewBoxF().size();
    return bitmap.size();
}

void Image::draw(QPainter &painter, const QRectF &target) const
{
    if (svg) {
        svg->render(&painter, target);
    } else if (!bitmap.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, bitmap);
        painter.restore();
    }
}

QImage Image::toImage(const QSize &pixels) const
{
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return out;
}

void Image::drawTinted(QPainter &painter, const QRectF &target, const QColor &tint) const
{
    if (isNull() || target.isEmpty())
        return;
    // Rendered at the device's pixel ratio so the tint stays sharp: a 20×10 target at ratio 2
    // gives a 40×20 image, and expandedTo keeps it at least one pixel each way.
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage shape = toImage((target.size() * scale).toSize().expandedTo(QSize(1, 1)));
    {
        QPainter p(&shape);
        // SourceIn keeps each pixel's coverage from the picture and replaces its colour with the
        // tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shape.rect(), tint);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shape);
    painter.restore();
}

QRectF aspectFitRect(const QSizeF &content, const QRectF &bounds)
{
    if (content.isEmpty())
        return bounds;
    // Example: content 200×100 in bounds (0,0,100,100) scales to 100×50 and is centred as
    // (0,25,100,50); empty content takes the whole bounds.
    const QSizeF fitted = content.scaled(bounds.size(), Qt::KeepAspectRatio);
    return {bounds.center().x() - fitted.width() / 2.0, bounds.center().y() - fitted.height() / 2.0,
            fitted.width(), fitted.height()};
}

QRectF aspectFillRect(const QSizeF &content, const QRectF &bounds)
{
    if (content.isEmpty())
        return bounds;
    // The same content and bounds give 200×100 placed at (-50,0), overflowing the bounds sideways
    // while covering them fully.
    const QSizeF filled = content.scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    return {bounds.center().x() - filled.width() / 2.0, bounds.center().y() - filled.height() / 2.0,
            filled.width(), filled.height()};
}

} // namespace vexlo

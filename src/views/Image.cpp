#include "views/Image.h"

#include "core/Environment.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QCache>
#include <QSvgRenderer>

#include <atomic>
#include <cmath>

namespace vexlo {
namespace {

// Pictures of the environment's bundle already read, by name: a screen asks for the same
// icon once per row, and a bundle's files do not change while it is in use.
struct NamedImages
{
    QHash<QString, Image> byName;
    QHash<QString, Image> byPath;
};

quint64 nextSvgKey()
{
    static std::atomic<quint64> lastKey{0};
    return ++lastKey;
}

// Renderings of the screens' SVG pictures, by picture, size and place on the pixel grid; the
// least recently drawn go first. The budget holds the pictures of a few screens at a time.
QCache<QString, QImage> &renderings()
{
    static QCache<QString, QImage> cache(3 * 1024 * 1024); // bytes
    return cache;
}

} // namespace

Image::Image(const QImage &image) : bitmap(image) {}

Image Image::named(const QString &name)
{
    Environment &environment = Environment::current();
    auto &cache = environment.shared<NamedImages>().byName;
    if (const auto found = cache.constFind(name); found != cache.cend())
        return *found;
    Image image;
    for (const char *extension : {"svg", "png", "jpg"}) {
        const QString path = environment.bundle().path(name, QLatin1String(extension));
        if (!path.isEmpty()) {
            image = fromFile(path);
            image.pictureName = name;
            // The screens' own pictures, drawn over and over: their renderings are kept.
            if (image.svg)
                image.svgKey = nextSvgKey();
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
        if (renderer->isValid())
            image.svg = std::move(renderer);
    } else {
        image.bitmap.load(path);
    }
    return image;
}

Image Image::bundleFile(const QString &path)
{
    auto &cache = Environment::current().shared<NamedImages>().byPath;
    if (const auto found = cache.constFind(path); found != cache.cend())
        return *found;
    Image image = fromFile(path);
    if (image.svg)
        image.svgKey = nextSvgKey();
    cache.insert(path, image);
    return image;
}

QSizeF Image::size() const
{
    if (svg)
        return svg->viewBoxF().size().isEmpty() ? QSizeF(svg->defaultSize())
                                                : svg->viewBoxF().size();
    return bitmap.size();
}

void Image::draw(QPainter &painter, const QRectF &target) const
{
    if (svg) {
        drawVector(painter, target);
    } else if (!bitmap.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, bitmap);
        painter.restore();
    }
}

// Screens repaint their pictures on every frame of a transition, and drawing an SVG from
// its paths costs far more than copying pixels: a screen's picture is rendered once for its
// size and its place between two pixels, kept, and copied from there. Pictures read from a
// file with `fromFile` are drawn directly.
void Image::drawVector(QPainter &painter, const QRectF &target) const
{
    // Larger renderings are drawn directly rather than crowd out the others.
    constexpr double largestKeptPixels = 1.5 * 1024.0 * 1024.0 / 4.0; // half the budget, 4 bytes a pixel
    const QTransform toDevice = painter.deviceTransform();
    const QRectF area = toDevice.mapRect(target);
    const bool plain = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0.0 &&
                       toDevice.m22() > 0.0 && painter.opacity() >= 1.0 &&
                       painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (svgKey == 0 || !plain || area.isEmpty() || area.width() * area.height() > largestKeptPixels) {
        svg->render(&painter, target);
        return;
    }
    // Whole pixels of the place are a move of the copy; the fraction is part of the rendering.
    const QPointF corner(std::floor(area.left()), std::floor(area.top()));
    const QRectF inRendering(area.topLeft() - corner, area.size());
    const auto sixtyFourths = [](double v) { return QString::number(qRound64(v * 64.0)); };
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    const QString key = u"vexlo-svg-" % QString::number(svgKey) % u'-' % sixtyFourths(inRendering.x()) % u'-' %
                        sixtyFourths(inRendering.y()) % u'-' % sixtyFourths(area.width()) % u'-' %
                        sixtyFourths(area.height()) % (antialiased ? u"-a" : u"-n");
    QImage rendering;
    if (const QImage *kept = renderings().object(key)) {
        rendering = *kept;
    } else {
        rendering = QImage(inRendering.toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
        rendering.fill(Qt::transparent);
        QPainter p(&rendering);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        svg->render(&p, inRendering);
        p.end();
        renderings().insert(key, new QImage(rendering), rendering.sizeInBytes());
    }
    // Drawn in device pixels: the world transform undoes the device's own scale.
    const QTransform deviceScale = painter.worldTransform().inverted() * toDevice;
    painter.save();
    painter.setWorldTransform(deviceScale.inverted());
    painter.drawImage(corner, rendering);
    painter.restore();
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
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage shape = toImage((target.size() * scale).toSize().expandedTo(QSize(1, 1)));
    {
        QPainter p(&shape);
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
    const QSizeF fitted = content.scaled(bounds.size(), Qt::KeepAspectRatio);
    return {bounds.center().x() - fitted.width() / 2.0, bounds.center().y() - fitted.height() / 2.0,
            fitted.width(), fitted.height()};
}

QRectF aspectFillRect(const QSizeF &content, const QRectF &bounds)
{
    if (content.isEmpty())
        return bounds;
    const QSizeF filled = content.scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    return {bounds.center().x() - filled.width() / 2.0, bounds.center().y() - filled.height() / 2.0,
            filled.width(), filled.height()};
}

} // namespace vexlo

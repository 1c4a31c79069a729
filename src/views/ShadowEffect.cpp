#include "views/ShadowEffect.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vexlo {
namespace {

int boxRadiusFor(double sigma)
{
    // Three box passes of this width approximate the Gaussian (Wells, 1986).
    const int box = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0))));
    return box / 2;
}

// One box pass along each row of 8-bit values, `stride` bytes apart.
void rowPass(uchar *bits, int width, int height, qsizetype stride, int radius)
{
    const int window = 2 * radius + 1;
    std::vector<uchar> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        uchar *row = bits + y * stride;
        std::copy(row, row + width, line.begin());
        int sum = 0;
        for (int i = 0; i <= radius && i < width; ++i)
            sum += line[std::size_t(i)];
        for (int i = 0; i < width; ++i) {
            row[i] = uchar(sum / window);
            if (i - radius >= 0)
                sum -= line[std::size_t(i - radius)];
            if (i + radius + 1 < width)
                sum += line[std::size_t(i + radius + 1)];
        }
    }
}

// One box pass down the columns, a whole row at a time so memory is read in order.
void columnPass(uchar *bits, int width, int height, qsizetype stride, int radius)
{
    const int window = 2 * radius + 1;
    std::vector<int> sums(std::size_t(width), 0);
    std::vector<uchar> source(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy(bits + y * stride, bits + y * stride + width,
                  source.begin() + std::ptrdiff_t(y) * width);
    auto sourceRow = [&](int y) { return source.data() + std::ptrdiff_t(y) * width; };
    for (int y = 0; y <= radius && y < height; ++y)
        for (int x = 0; x < width; ++x)
            sums[std::size_t(x)] += sourceRow(y)[x];
    for (int y = 0; y < height; ++y) {
        uchar *row = bits + y * stride;
        for (int x = 0; x < width; ++x)
            row[x] = uchar(sums[std::size_t(x)] / window);
        if (y - radius >= 0)
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x)] -= sourceRow(y - radius)[x];
        if (y + radius + 1 < height)
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x)] += sourceRow(y + radius + 1)[x];
    }
}

// Shadows already made, shared by every effect: rows of same-sized tiles and buttons cast
// the same shadow, and a screen makes each of them once. Rectangles are kept cut down, so
// one entry serves every length of their sides.
struct CachedShadow
{
    QPainterPath shape;
    QRgb color;
    double radius;
    QImage image;
    QPointF topLeft;
};

std::vector<CachedShadow> &shadowCache()
{
    static std::vector<CachedShadow> cache;
    return cache;
}

constexpr std::size_t shadowCacheSize = 48;

// The shadow of `shape` from the cache, made by `render` when it is not there yet.
template<typename Render>
const CachedShadow &cachedShadow(const QPainterPath &shape, QRgb color, double radius, Render &&render)
{
    auto &cache = shadowCache();
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const CachedShadow &entry) {
        return entry.color == color && entry.radius == radius && entry.shape == shape;
    });
    if (hit != cache.end())
        return *hit;
    if (cache.size() >= shadowCacheSize)
        cache.erase(cache.begin());
    QPointF topLeft;
    QImage image = render(topLeft);
    cache.push_back({shape, color, radius, std::move(image), topLeft});
    return cache.back();
}

QPainterPath roundedRectPath(const QRectF &rect, double cornerRadius)
{
    QPainterPath shape;
    if (cornerRadius > 0.0)
        shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    else
        shape.addRect(rect);
    return shape;
}

// The rectangle whose shadow stands for that of `rect`: each straight side keeps one pixel
// with room for the blur on both sides, and only whole pixels go, so the pixels of the
// picture fall where those of the whole shadow do. `repeat` is how many went each way.
QRectF cutDown(const QRectF &rect, double cornerRadius, double radius, QSize &repeat)
{
    // Past the margin the blur of one side no longer reaches (the widest blur is worked out
    // at half size and doubled, which spreads it by a pixel more).
    const double margin = std::ceil(radius * 1.5 + 1.0) + 1.0;
    const double kept = 2.0 * (cornerRadius + margin) + 1.0;
    repeat = QSize(std::max(0, int(std::floor(rect.width() - kept))),
                   std::max(0, int(std::floor(rect.height() - kept))));
    return QRectF(rect.topLeft(), rect.size() - QSizeF(repeat));
}

ShadowSlices slicesOfCutDown(const QRectF &rect, double cornerRadius, QRgb color, double radius)
{
    QSize repeat;
    const QRectF cut = cutDown(rect, cornerRadius, radius, repeat);
    const CachedShadow &shadow = cachedShadow(roundedRectPath(cut, cornerRadius), color, radius,
                                              [&](QPointF &topLeft) {
                                                  return renderShadow(cut, cornerRadius, color, radius, topLeft);
                                              });
    const QPointF centre = cut.center() - shadow.topLeft;
    return {shadow.image, shadow.topLeft, QPoint(int(std::floor(centre.x())), int(std::floor(centre.y()))),
            repeat};
}

// A mask twice the size of `half`, cut to `size`, by linear interpolation: each pixel is
// three quarters of the nearest half-size pixel and a quarter of the next one, both ways.
QImage doubled(const QImage &half, const QSize &size)
{
    const int hw = half.width(), hh = half.height();
    auto at = [](int i, int n) { return std::clamp(i, 0, n - 1); };
    // Across: every row of `half` into a row twice as wide, four times the values.
    std::vector<int> wide(std::size_t(hh) * std::size_t(size.width()));
    for (int y = 0; y < hh; ++y) {
        const uchar *row = half.constScanLine(y);
        int *out = wide.data() + std::ptrdiff_t(y) * size.width();
        for (int x = 0; x < size.width(); ++x) {
            const int i = x / 2;
            out[x] = 3 * row[at(i, hw)] + row[at(x % 2 ? i + 1 : i - 1, hw)];
        }
    }
    // Down: the same between rows, then back to 0..255.
    QImage full(size, QImage::Format_Alpha8);
    for (int y = 0; y < size.height(); ++y) {
        const int i = y / 2;
        const int *near = wide.data() + std::ptrdiff_t(at(i, hh)) * size.width();
        const int *next = wide.data() + std::ptrdiff_t(at(y % 2 ? i + 1 : i - 1, hh)) * size.width();
        uchar *out = full.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            out[x] = uchar((3 * near[x] + next[x] + 8) / 16);
    }
    return full;
}

// How much of each pixel of `mask` a rectangle with rounded corners covers, given in the
// mask's pixels, from each pixel centre's distance to its outline: exact along the straight
// sides, within a few percent on the corners, which the blur then evens out. A corner is
// never wider than half the side, as in a painted rounded rectangle, so on a short side it
// becomes a quarter ellipse. The raster engine would fill the outline as well, but it hands a
// fill of more than a few dozen spans to the thread pool and waits for it, and on a launch
// that costs more than the fill.
void fillRoundedRect(QImage &mask, const QRectF &rect, double cornerRadius)
{
    const double halfWidth = rect.width() / 2.0, halfHeight = rect.height() / 2.0;
    const double cornerX = std::clamp(cornerRadius, 0.0, halfWidth);
    const double cornerY = std::clamp(cornerRadius, 0.0, halfHeight);
    const QPointF centre = rect.center();
    // Past these distances from the centre a pixel centre lies beside a corner, not a side.
    const double innerX = halfWidth - cornerX, innerY = halfHeight - cornerY;
    // How much of a square of side `side` centred that far past the corner's centre the
    // quarter ellipse covers: its implicit value over the length of its gradient is the
    // distance to the curve.
    auto cornerCover = [&](double dx, double dy, double side) {
        const double u = std::max(dx, 0.0) / cornerX, v = std::max(dy, 0.0) / cornerY;
        const double k = std::hypot(u, v);
        if (k == 0.0)
            return 1.0;
        const double distance = (k - 1.0) * k / std::hypot(u / cornerX, v / cornerY);
        return std::clamp(0.5 - distance / side, 0.0, 1.0);
    };
    for (int y = 0; y < mask.height(); ++y) {
        uchar *row = mask.scanLine(y);
        const double dy = std::abs(y + 0.5 - centre.y()) - innerY;
        for (int x = 0; x < mask.width(); ++x) {
            const double dx = std::abs(x + 0.5 - centre.x()) - innerX;
            double cover;
            if (dx <= 0.0 || dy <= 0.0 || cornerX <= 0.0 || cornerY <= 0.0) {
                cover = std::clamp(0.5 - std::max(dx - cornerX, dy - cornerY), 0.0, 1.0);
            } else {
                cover = cornerCover(dx, dy, 1.0);
                // A pixel the curve crosses is worked out as four quarters.
                if (cover > 0.0 && cover < 1.0)
                    cover = (cornerCover(dx - 0.25, dy - 0.25, 0.5) + cornerCover(dx + 0.25, dy - 0.25, 0.5) +
                             cornerCover(dx - 0.25, dy + 0.25, 0.5) + cornerCover(dx + 0.25, dy + 0.25, 0.5)) /
                            4.0;
            }
            row[x] = uchar(std::lround(cover * 255.0));
        }
    }
}

// The shadow of a shape within `bounds` that `fill` draws into a coverage mask (given the
// mask, where the shadow's top left corner lies in the shape's coordinates, and the mask's
// scale), blurred and in `color`; `rectangle` when the shape is `bounds` itself.
template<typename Fill>
QImage renderShadow(const QRectF &bounds, bool rectangle, Fill &&fill, QRgb color, double radius, QPointF &topLeft)
{
    const double spread = radius * 1.5 + 1.0;
    const QRectF area = bounds.adjusted(-spread, -spread, spread, spread);
    const QSize size = area.size().toSize() + QSize(1, 1);
    const double sigma = radius / 2.0;
    topLeft = area.topLeft();
    // One premultiplied colour per coverage value.
    std::array<QRgb, 256> shades;
    for (int a = 0; a < 256; ++a)
        shades[std::size_t(a)] =
            qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), qAlpha(color) * a / 255));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);

    if (rectangle) {
        // Most shadows are cast by rectangles. A blurred rectangle is the product of its
        // blurred width and its blurred height, so it costs one pass over the pixels.
        const std::vector<float> across =
            blurredSpan(size.width(), bounds.left() - area.left(), bounds.right() - area.left(), sigma);
        const std::vector<float> down =
            blurredSpan(size.height(), bounds.top() - area.top(), bounds.bottom() - area.top(), sigma);
        for (int y = 0; y < size.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            const float row = down[std::size_t(y)] * 255.0f;
            for (int x = 0; x < size.width(); ++x)
                out[x] = shades[std::size_t(std::min(255, int(across[std::size_t(x)] * row + 0.5f)))];
        }
        return image;
    }

    // Any other shape is filled and blurred as a mask; a wide blur is worked out at half the
    // size and doubled: the result is smooth either way, and a quarter of the pixels keeps a
    // screen's first paint quick.
    const double scale = sigma >= 2.0 ? 0.5 : 1.0;
    QImage mask = QImage((QSizeF(size) * scale).toSize() + QSize(1, 1) * (scale < 1.0), QImage::Format_Alpha8);
    mask.fill(0);
    fill(mask, area.topLeft(), scale);
    blurAlpha(mask, sigma * scale);
    if (scale < 1.0)
        mask = doubled(mask, size);
    for (int y = 0; y < size.height(); ++y) {
        const uchar *alpha = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = shades[alpha[x]];
    }
    return image;
}

} // namespace

// The shape filled with `color` and blurred, and where its top left corner goes.
QImage renderShadow(const QPainterPath &shape, QRgb color, double radius, QPointF &topLeft)
{
    const QRectF bounds = shape.boundingRect();
    QPainterPath rectangle;
    rectangle.addRect(bounds);
    auto fill = [&shape](QImage &mask, const QPointF &origin, double scale) {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-origin);
        p.fillPath(shape, Qt::black);
    };
    return renderShadow(bounds, shape == rectangle, fill, color, radius, topLeft);
}

QImage renderShadow(const QRectF &rect, double cornerRadius, QRgb color, double radius, QPointF &topLeft)
{
    auto fill = [&](QImage &mask, const QPointF &origin, double scale) {
        const QRectF inMask((rect.topLeft() - origin) * scale, rect.size() * scale);
        fillRoundedRect(mask, inMask, cornerRadius * scale);
    };
    return renderShadow(rect, cornerRadius <= 0.0, fill, color, radius, topLeft);
}

void blurAlpha(QImage &mask, double sigma)
{
    if (sigma <= 0.0 || mask.isNull())
        return;
    if (mask.format() != QImage::Format_Alpha8)
        mask = mask.convertToFormat(QImage::Format_Alpha8);
    const int r = boxRadiusFor(sigma);
    uchar *bits = mask.bits();
    for (int pass = 0; pass < 3; ++pass) {
        rowPass(bits, mask.width(), mask.height(), mask.bytesPerLine(), r);
        columnPass(bits, mask.width(), mask.height(), mask.bytesPerLine(), r);
    }
}

std::vector<float> blurredSpan(int length, double from, double to, double sigma)
{
    std::vector<float> line(static_cast<std::size_t>(std::max(0, length)));
    for (int i = 0; i < length; ++i)
        line[std::size_t(i)] = float(std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0));
    const int radius = sigma > 0.0 ? boxRadiusFor(sigma) : 0;
    const float window = float(2 * radius + 1);
    std::vector<float> next(line.size());
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        float sum = 0.0f;
        for (int i = 0; i <= radius && i < length; ++i)
            sum += line[std::size_t(i)];
        for (int i = 0; i < length; ++i) {
            next[std::size_t(i)] = sum / window;
            if (i - radius >= 0)
                sum -= line[std::size_t(i - radius)];
            if (i + radius + 1 < length)
                sum += line[std::size_t(i + radius + 1)];
        }
        line.swap(next);
    }
    return line;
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
    const double spread = radius * 1.5 + 1.0;
    return rect.united(shape.translated(shadowOffset).adjusted(-spread, -spread, spread, spread));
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
        return slicesOfCutDown(scaled(roundedRect), cornerRadius * scale, color, blur);
    if (path.isEmpty())
        return slicesOfCutDown(scaled(effectivePath(bounds).boundingRect()), 0.0, color, blur);
    const QPainterPath shape = scale == 1.0 ? path : QTransform::fromScale(scale, scale).map(path);
    const CachedShadow &shadow = cachedShadow(shape, color, blur, [&](QPointF &topLeft) {
        return renderShadow(shape, color, blur, topLeft);
    });
    return {shadow.image, shadow.topLeft, QPoint(), QSize(0, 0)};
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

ShadowSlices renderShadowSlices(const QRectF &rect, double cornerRadius, QRgb color, double radius)
{
    return slicesOfCutDown(rect, std::max(0.0, cornerRadius), color, radius);
}

void drawShadowSlices(QPainter &painter, const ShadowSlices &slices, const QPointF &at)
{
    // Along each axis: the part before the middle pixel, the middle pixel stretched over the
    // length it stands for, and the part after it.
    struct Span
    {
        int from, length, to, drawnLength;
    };
    auto spans = [](int size, int middle, int repeat) {
        std::array<Span, 3> out{};
        if (repeat <= 0) {
            out[0] = {0, size, 0, size};
            return out;
        }
        out[0] = {0, middle, 0, middle};
        out[1] = {middle, 1, middle, 1 + repeat};
        out[2] = {middle + 1, size - middle - 1, middle + 1 + repeat, size - middle - 1};
        return out;
    };
    const QSize size = slices.image.size();
    const QPoint origin(qRound(at.x()), qRound(at.y()));
    painter.save();
    // The stretched pixels are repeated, not smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Span &x : spans(size.width(), slices.middle.x(), slices.repeat.width()))
        for (const Span &y : spans(size.height(), slices.middle.y(), slices.repeat.height()))
            if (x.length > 0 && y.length > 0)
                painter.drawImage(QRect(origin.x() + x.to, origin.y() + y.to, x.drawnLength, y.drawnLength),
                                  slices.image, QRect(x.from, y.from, x.length, y.length));
    painter.restore();
}

} // namespace vexlo

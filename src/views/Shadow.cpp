#include "views/Shadow.h"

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

// One box pass over a line of `length` items: `emit(i)` comes when the running sum holds the
// items within `radius` of item i that lie on the line, kept up by `add` and `remove`.
template <typename Add, typename Remove, typename Emit>
void boxPass(int length, int radius, Add &&add, Remove &&remove, Emit &&emit)
{
    for (int i = 0; i <= radius && i < length; ++i)
        add(i);
    for (int i = 0; i < length; ++i) {
        emit(i);
        if (i - radius >= 0)
            remove(i - radius);
        if (i + radius + 1 < length)
            add(i + radius + 1);
    }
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
        boxPass(
            width, radius, [&](int i) { sum += line[std::size_t(i)]; },
            [&](int i) { sum -= line[std::size_t(i)]; },
            [&](int i) { row[i] = uchar(sum / window); });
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
    boxPass(
        height, radius,
        [&](int y) {
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x)] += sourceRow(y)[x];
        },
        [&](int y) {
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x)] -= sourceRow(y)[x];
        },
        [&](int y) {
            uchar *row = bits + y * stride;
            for (int x = 0; x < width; ++x)
                row[x] = uchar(sums[std::size_t(x)] / window);
        });
}

// What a shadow is made from: the shape in the picture's pixels, and the picture's size when
// it is given (else the picture is as large as the shadow's reach).
struct ShadowKey
{
    QPainterPath shape;
    QSize canvas;
    QRgb color;
    double radius;

    bool operator==(const ShadowKey &other) const
    {
        return color == other.color && radius == other.radius && canvas == other.canvas &&
               shape == other.shape;
    }
};

struct MadeShadow
{
    QImage image;
    QPointF topLeft;
};

// Shadows already made, shared by everything that casts one: rows of same-sized tiles and
// buttons cast the same shadow, a screen makes each of them once, and every card of a screen
// has the same size and shadow. Rectangles are kept cut down, so one entry serves every
// length of their sides.
template <typename Make> MadeShadow madeOnce(const ShadowKey &key, Make &&make)
{
    struct Entry
    {
        ShadowKey key;
        MadeShadow shadow;
    };
    static std::vector<Entry> cache; // the most recently used last
    constexpr std::size_t cacheSize = 48;
    const auto found =
        std::find_if(cache.begin(), cache.end(), [&key](const Entry &e) { return e.key == key; });
    if (found != cache.end()) {
        std::rotate(found, found + 1, cache.end());
        return cache.back().shadow;
    }
    MadeShadow shadow;
    shadow.image = make(shadow.topLeft);
    // A whole picture (a card's, a few megabytes in 4K) is not kept twice: a new one takes the
    // place of the last.
    if (!key.canvas.isEmpty())
        cache.erase(std::remove_if(cache.begin(), cache.end(),
                                   [](const Entry &e) { return !e.key.canvas.isEmpty(); }),
                    cache.end());
    if (cache.size() >= cacheSize)
        cache.erase(cache.begin());
    cache.push_back({key, shadow});
    return shadow;
}

// The rectangle whose shadow stands for that of `rect`: each straight side keeps one pixel
// with room for the blur on both sides, and only whole pixels go, so the pixels of the
// picture fall where those of the whole shadow do. `repeat` is how many went each way.
QRectF cutDown(const QRectF &rect, double cornerRadius, double radius, QSize &repeat)
{
    // Past the margin the blur of one side no longer reaches (the widest blur is worked out
    // at half size and doubled, which spreads it by a pixel more).
    const double margin = std::ceil(shadowSpread(radius)) + 1.0;
    const double kept = 2.0 * (cornerRadius + margin) + 1.0;
    repeat = QSize(std::max(0, int(std::floor(rect.width() - kept))),
                   std::max(0, int(std::floor(rect.height() - kept))));
    return QRectF(rect.topLeft(), rect.size() - QSizeF(repeat));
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
        const int *next =
            wide.data() + std::ptrdiff_t(at(y % 2 ? i + 1 : i - 1, hh)) * size.width();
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
                    cover = (cornerCover(dx - 0.25, dy - 0.25, 0.5) +
                             cornerCover(dx + 0.25, dy - 0.25, 0.5) +
                             cornerCover(dx - 0.25, dy + 0.25, 0.5) +
                             cornerCover(dx + 0.25, dy + 0.25, 0.5)) /
                            4.0;
            }
            row[x] = uchar(std::lround(cover * 255.0));
        }
    }
}

// One premultiplied colour per coverage value.
std::array<QRgb, 256> shadesOf(QRgb color)
{
    std::array<QRgb, 256> shades;
    for (int a = 0; a < 256; ++a)
        shades[std::size_t(a)] =
            qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), qAlpha(color) * a / 255));
    return shades;
}

// A picture of `size` holding the shadow of the rectangle between those edges (in its
// pixels). A blurred rectangle is the product of its blurred width and its blurred height, so
// it costs one pass over the pixels.
QImage blurredRectangle(const QSize &size, double left, double right, double top, double bottom,
                        QRgb color, double sigma)
{
    const std::array<QRgb, 256> shades = shadesOf(color);
    const std::vector<float> across = blurredSpan(size.width(), left, right, sigma);
    const std::vector<float> down = blurredSpan(size.height(), top, bottom, sigma);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float row = down[std::size_t(y)] * 255.0f;
        for (int x = 0; x < size.width(); ++x)
            out[x] = shades[std::size_t(std::min(255, int(across[std::size_t(x)] * row + 0.5f)))];
    }
    return image;
}

// The shadow of a shape within `bounds` that `fill` draws into a coverage mask (given the
// mask, where the shadow's top left corner lies in the shape's coordinates, and the mask's
// scale), blurred and in `color`; `rectangle` when the shape is `bounds` itself.
template <typename Fill>
QImage renderShadow(const QRectF &bounds, bool rectangle, Fill &&fill, QRgb color, double radius,
                    QPointF &topLeft)
{
    const QRectF area = shadowReach(bounds, QPointF(), radius);
    const QSize size = area.size().toSize() + QSize(1, 1);
    const double sigma = radius / 2.0;
    topLeft = area.topLeft();
    if (rectangle)
        return blurredRectangle(size, bounds.left() - area.left(), bounds.right() - area.left(),
                                bounds.top() - area.top(), bounds.bottom() - area.top(), color,
                                sigma);

    // Any other shape is filled and blurred as a mask; a wide blur is worked out at half the
    // size and doubled: the result is smooth either way, and a quarter of the pixels keeps a
    // screen's first paint quick.
    const double scale = sigma >= 2.0 ? 0.5 : 1.0;
    QImage mask = QImage((QSizeF(size) * scale).toSize() + QSize(1, 1) * (scale < 1.0),
                         QImage::Format_Alpha8);
    mask.fill(0);
    fill(mask, area.topLeft(), scale);
    blurAlpha(mask, sigma * scale);
    if (scale < 1.0)
        mask = doubled(mask, size);
    const std::array<QRgb, 256> shades = shadesOf(color);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const uchar *alpha = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = shades[alpha[x]];
    }
    return image;
}

} // namespace

double shadowSpread(double radius)
{
    return radius * 1.5 + 1.0;
}

QRectF shadowReach(const QRectF &shape, const QPointF &offset, double radius)
{
    const double spread = shadowSpread(radius);
    return shape.translated(offset).adjusted(-spread, -spread, spread, spread);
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

QImage renderShadow(const QRectF &rect, double cornerRadius, QRgb color, double radius,
                    QPointF &topLeft)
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
        line[std::size_t(i)] =
            float(std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0));
    const int radius = sigma > 0.0 ? boxRadiusFor(sigma) : 0;
    const float window = float(2 * radius + 1);
    std::vector<float> next(line.size());
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        float sum = 0.0f;
        boxPass(
            length, radius, [&](int i) { sum += line[std::size_t(i)]; },
            [&](int i) { sum -= line[std::size_t(i)]; },
            [&](int i) { next[std::size_t(i)] = sum / window; });
        line.swap(next);
    }
    return line;
}

ShadowSlices renderShadowSlices(const QRectF &rect, double cornerRadius, QRgb color, double radius)
{
    const double corner = std::max(0.0, cornerRadius);
    QSize repeat;
    const QRectF cut = cutDown(rect, corner, radius, repeat);
    const MadeShadow shadow =
        madeOnce({roundedRectPath(cut, corner), QSize(), color, radius}, [&](QPointF &topLeft) {
            return renderShadow(cut, corner, color, radius, topLeft);
        });
    const QPointF centre = cut.center() - shadow.topLeft;
    return {shadow.image, shadow.topLeft,
            QPoint(int(std::floor(centre.x())), int(std::floor(centre.y()))), repeat};
}

ShadowSlices renderShadowSlices(const QPainterPath &shape, QRgb color, double radius)
{
    const MadeShadow shadow = madeOnce({shape, QSize(), color, radius}, [&](QPointF &topLeft) {
        return renderShadow(shape, color, radius, topLeft);
    });
    return {shadow.image, shadow.topLeft, QPoint(), QSize(0, 0)};
}

QImage renderShadowOnCanvas(const QSize &canvas, const QRectF &rect, QRgb color, double radius)
{
    QPainterPath shape;
    shape.addRect(rect);
    return madeOnce({shape, canvas, color, radius},
                    [&](QPointF &) {
                        return blurredRectangle(canvas, rect.left(), rect.right(), rect.top(),
                                                rect.bottom(), color, radius / 2.0);
                    })
        .image;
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
                painter.drawImage(
                    QRect(origin.x() + x.to, origin.y() + y.to, x.drawnLength, y.drawnLength),
                    slices.image, QRect(x.from, y.from, x.length, y.length));
    painter.restore();
}

} // namespace vexlo

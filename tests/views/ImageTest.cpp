/*
 * Checks that an Image loaded from a bundled SVG draws like the same SVG rendered directly by
 * QSvgRenderer, and draws identically each time. Each case paints onto a white canvas at a given
 * device pixel ratio, fractional target rectangle and opacity. It paints once with the renderer
 * and twice with the image, then compares the pictures.
 */
#include "ScreenTest.h"
#include "views/Image.h"

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>

namespace vexlo::testing {
namespace {

// Curves, strokes and overlapping translucent shapes: what differs first when a copy of a
// rendering lands off the pixel grid or at the wrong scale.
const QByteArray shapes = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">
  <circle cx="14" cy="15" r="11" fill="#FA3956" fill-opacity="0.7"/>
  <rect x="12" y="4" width="24" height="18" rx="5" fill="#2B3A67" fill-opacity="0.6"/>
  <path d="M2 28 C 12 8, 28 40, 38 2" stroke="#FAD151" stroke-width="2.5" fill="none"/>
</svg>)";

using ImageTest = ScreenTest;

// The largest difference in any colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Compares red, green and blue only, over a's size, so b must be at least as large; the
    // canvases here are filled opaque white, so alpha adds nothing.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

TEST_F(ImageTest, AnSvgDrawnAgainAndAgainLooksAsItsPathsDrawnDirectly)
{
    // The SVG is placed under the bundle's images folder, and Image::named is given only its base
    // name.
    putBundleFile(QStringLiteral("images/shapes.svg"), shapes);
    const Image image = Image::named(QStringLiteral("shapes"));
    ASSERT_FALSE(image.isNull());
    QSvgRenderer paths(shapes);

    const struct
    {
        double pixelRatio;
        QRectF target;
        double opacity;
    } cases[] = {
        {1.0, {0.0, 0.0, 40.0, 30.0}, 1.0},    {1.0, {3.3, 4.7, 37.2, 29.9}, 1.0},
        {2.0, {3.3, 4.7, 37.2, 29.9}, 1.0},    {3.0, {10.5, 2.25, 120.7, 90.1}, 1.0},
        {1.5, {0.25, 0.75, 61.0, 47.5}, 1.0},  {2.0, {3.3, 4.7, 37.2, 29.9}, 0.5},
    };
    for (const auto &c : cases) {
        const auto paint = [&](const std::function<void(QPainter &)> &draw) {
            // The canvas is 140 x 110 points, in pixels at the case's ratio, for example 420 x 330
            // at 3.0; the 7 by 5 shift plus the largest target (7 + 10.5 + 120.7 = 138.2) still
            // fits inside 140.
            QImage canvas((QSizeF(140.0, 110.0) * c.pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(c.pixelRatio);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(7.0, 5.0);
            painter.setOpacity(c.opacity);
            draw(painter);
            return canvas;
        };
        const QImage direct = paint([&](QPainter &p) { paths.render(&p, c.target); });
        const QImage first = paint([&](QPainter &p) { image.draw(p, c.target); });
        const QImage again = paint([&](QPainter &p) { image.draw(p, c.target); });
        // Up to 2 levels of 255 per channel may differ from direct rendering, but a second draw
        // must match the first pixel for pixel.
        EXPECT_LE(largestDifference(direct, first), 2) << c.pixelRatio << " " << c.target.x();
        EXPECT_EQ(first, again) << c.pixelRatio << " " << c.target.x();
    }
}

} // namespace
} // namespace vexlo::testing

/*
 * Shows one Image inside a View. The setters store the picture or content mode and schedule a
 * repaint, imageRect turns the mode into a target rectangle from the view's rect and the picture's
 * natural size, and paintEvent paints the background, then draws the picture clipped to the view.
 */
#include "views/ImageView.h"

#include <QPainter>

namespace vexlo {

ImageView::ImageView(QWidget *parent) : View(parent) {}

ImageView::ImageView(const Image &image, QWidget *parent) : View(parent), picture(image) {}

void ImageView::setImage(const Image &image)
{
    picture = image;
    update();
}

void ImageView::setContentMode(ContentMode value)
{
    mode = value;
    update();
}

QRectF ImageView::imageRect() const
{
    const QRectF bounds(rect());
    switch (mode) {
    case ContentMode::ScaleAspectFit:
        return aspectFitRect(picture.size(), bounds);
    case ContentMode::ScaleAspectFill:
        return aspectFillRect(picture.size(), bounds);
    // Center keeps the natural size: a 40×40 picture in a 100×60 view lands at (30, 10), and a
    // larger one spills past the view and is cut by the clip in paintEvent.
    case ContentMode::Center: {
        const QSizeF s = picture.size();
        return {bounds.center().x() - s.width() / 2.0, bounds.center().y() - s.height() / 2.0,
                s.width(), s.height()};
    }
    case ContentMode::ScaleToFill:
        break;
    }
    return bounds;
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    picture.draw(painter, imageRect());
}

} // namespace vexlo

/*
 * Draws a row of page dots centred in the control and moves one page per tap. Dot sizes come from
 * dotSize, so the current dot can differ from the others when pictures are set. indicatorRect and
 * sizeHint both sum those widths with a fixed gap, and paintEvent and mouseReleaseEvent find each
 * dot through indicatorRect.
 */
#include "views/PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexlo {
namespace {

constexpr double plainDot = 7.0;
constexpr double spacing = 9.0;

} // namespace

PageControl::PageControl(QWidget *parent) : View(parent) {}

void PageControl::setNumberOfPages(int count)
{
    pages = std::max(0, count);
    // Keeps the current page valid when the count shrinks; with zero pages it becomes 0.
    current = std::clamp(current, 0, std::max(0, pages - 1));
    updateGeometry();
    update();
}

void PageControl::setCurrentPage(int page)
{
    current = std::clamp(page, 0, std::max(0, pages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool on)
{
    hideSingle = on;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    otherTint = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    currentTint = color;
    update();
}

void PageControl::setIndicatorImages(const Image &currentPicture, const Image &otherPicture)
{
    currentImage = currentPicture;
    otherImage = otherPicture;
    updateGeometry();
    update();
}

QSizeF PageControl::dotSize(int page) const
{
    const Image &picture = page == current ? currentImage : otherImage;
    return picture.isNull() ? QSizeF(plainDot, plainDot) : picture.size();
}

QRectF PageControl::indicatorRect(int page) const
{
    if (page < 0 || page >= pages)
        return {};
    // Width of the whole row: three plain dots give 7+9+7+9+7 = 39, so in a 100-wide control the
    // first dot starts at 30.5.
    double total = 0.0;
    for (int i = 0; i < pages; ++i)
        total += dotSize(i).width() + (i ? spacing : 0.0);
    double x = (width() - total) / 2.0;
    for (int i = 0; i < page; ++i)
        x += dotSize(i).width() + spacing;
    const QSizeF size = dotSize(page);
    return {x, (height() - size.height()) / 2.0, size.width(), size.height()};
}

QSize PageControl::sizeHint() const
{
    double total = 0.0, tallest = 0.0;
    for (int i = 0; i < pages; ++i) {
        total += dotSize(i).width() + (i ? spacing : 0.0);
        tallest = std::max(tallest, dotSize(i).height());
    }
    // A gap is added on each side, and the height never goes below 26 points even for small dots.
    return QSizeF(total + 2 * spacing, std::max(tallest, 26.0)).toSize();
}

void PageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    if (pages == 0 || (hideSingle && pages == 1))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < pages; ++i) {
        const QRectF dot = indicatorRect(i);
        const Image &picture = i == current ? currentImage : otherImage;
        if (!picture.isNull()) {
            picture.draw(painter, dot);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(i == current ? currentTint : otherTint);
            painter.drawEllipse(dot);
        }
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps the mouse on this control, so the release arrives here rather than
    // at the parent.
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (pages < 2 || !rect().contains(event->position().toPoint()))
        return;
    // The side of the current dot's centre picks the direction. The clamp turns a tap beyond the
    // first or last page into no change, and then no signal fires.
    const double middle = indicatorRect(current).center().x();
    const int page = std::clamp(current + (event->position().x() < middle ? -1 : 1), 0, pages - 1);
    if (page == current)
        return;
    current = page;
    update();
    Q_EMIT valueChanged(current);
}

} // namespace vexlo

/*
 * A horizontally paging carousel: the owner's numberOfItems and cellForItem callbacks fill one
 * content widget with cells side by side, each exactly the view's size, and the content is shifted
 * left by the offset to show a page. A mouse drag moves the offset directly and gives way at a
 * third of the pace past either end. Release, wheel notches and the arrow keys each pick a page
 * and go through settleAt to scrollToItem, which animates the contentOffsetX property. Only an
 * animated move that reports finished calls scrollViewDidEndDecelerating. Layout snaps the offset
 * back to a page only while no drag or paging animation is under way.
 */
#include "menu/CardCollectionView.h"

#include "views/Animation.h"
#include "core/Environment.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace vexlo {
namespace {

// A flick this fast (points a second) turns the page even when it moved less than half.
constexpr double flickSpeed = 300.0;
// One notch of a mouse wheel.
constexpr double wheelStep = 120.0;

} // namespace

CardCollectionView::CardCollectionView(QWidget *parent) : View(parent)
{
    setObjectName(QStringLiteral("collectionView"));
    setFocusPolicy(Qt::TabFocus);
    content = new QWidget(this);
    content->setObjectName(QStringLiteral("collectionContentView"));
    // The content ignores the mouse, so presses and drags on it or its cells reach this view's own
    // handlers.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardCollectionView::reloadData()
{
    // Guarded pointers read null for cells already destroyed elsewhere, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &cell : std::as_const(cells))
        delete cell.data();
    cells.clear();
    // A missing callback or a negative count gives no items.
    const int count = numberOfItems ? std::max(0, numberOfItems(this)) : 0;
    for (int item = 0; item < count; ++item) {
        QWidget *cell = cellForItem ? cellForItem(this, item) : nullptr;
        // A blank widget stands in for a missing cell, so cell indices keep matching item numbers.
        if (!cell)
            cell = new QWidget;
        cell->setParent(content);
        // Cells stay transparent to the mouse so a drag that starts on a card still turns the
        // carousel.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell->show();
        cells.push_back(cell);
    }
    layoutSubviews();
    // The old offset is pulled back into range for the new cell count: with width 300, offset 900
    // and now two cells, maxOffset is 300 and the last page shows.
    setContentOffsetX(std::clamp(offsetX, 0.0, maxOffset()));
}

QWidget *CardCollectionView::cellForItemAt(int item) const
{
    // Out-of-range items and cells destroyed elsewhere both give null.
    return item >= 0 && item < cells.size() ? cells.at(item).data() : nullptr;
}

void CardCollectionView::setContentOffsetX(double x)
{
    offsetX = x;
    // The content moves the opposite way by the rounded offset, so an offset of 300.4 puts it at x
    // -300; offsetX keeps the unrounded value.
    content->move(int(std::lround(-x)), 0);
}

double CardCollectionView::maxOffset() const
{
    // Three cells 300 wide give 900 - 300 = 600; with one cell or none the result is 0.
    return std::max(0.0, contentWidth() - width());
}

int CardCollectionView::nearestPage() const
{
    if (width() <= 0)
        return 0;
    // Rounds to the nearest page: offset 449 at width 300 is page 1, offset 451 is page 2. While a
    // drag pulls past an end the result can fall outside the items.
    return int(std::lround(offsetX / width()));
}

void CardCollectionView::scrollToItem(int item, bool animated)
{
    if (cells.isEmpty())
        return;
    const int page = std::clamp(item, 0, int(cells.size()) - 1);
    // The target is the page's left edge, never past the last page's offset.
    const double target = std::clamp(page * double(width()), 0.0, maxOffset());
    if (!animated) {
        // A paging animation still running would otherwise overwrite the jump.
        Animation::stop(this, "contentOffsetX");
        setContentOffsetX(target);
        return;
    }
    // The guard lets the completion callback do nothing if the view is destroyed before the move
    // ends.
    QPointer<CardCollectionView> self(this);
    Animation::animateProperty(this, "contentOffsetX", target,
                               AnimationOptions{pagingDuration, 0.0, AnimationCurve::EaseOut, std::nullopt},
                               [self](bool finished) {
                                   if (self && finished && self->scrollViewDidEndDecelerating)
                                       self->scrollViewDidEndDecelerating(self);
                               });
}

void CardCollectionView::settleAt(int page)
{
    // Release, wheel and keys all settle through here, so each settled page is animated and can
    // report.
    scrollToItem(page, true);
}

void CardCollectionView::layoutSubviews()
{
    const int w = width(), h = height();
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i))
            cells.at(i)->setGeometry(i * w, 0, w, h);
    // The content is at least one page wide even with no cells.
    content->resize(std::max(w, int(cells.size()) * w), h);
    // A new size keeps the same page in view.
    if (!Animation::running(this, "contentOffsetX") && !dragging && w > 0)
        setContentOffsetX(std::clamp(std::round(offsetX / w) * w, 0.0, maxOffset()));
}

void CardCollectionView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and any press with no cells, go to the base class without starting a drag.
    if (event->button() != Qt::LeftButton || cells.isEmpty()) {
        View::mousePressEvent(event);
        return;
    }
    // Stopping a running move makes the drag start from where the content is now.
    Animation::stop(this, "contentOffsetX");
    dragging = true;
    dragStart = event->position();
    dragStartOffset = offsetX;
    dragStartTime = Environment::current().scheduler().now();
    event->accept();
}

void CardCollectionView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    const double dx = event->position().x() - dragStart.x();
    // Dragging left raises the offset: start 300 and dx -90 give 390. With maxOffset 600 a raw 690
    // shows as 630.
    double x = dragStartOffset - dx;
    // Past either end the content follows at a third of the finger's pace.
    if (x < 0.0)
        x /= 3.0;
    else if (x > maxOffset())
        x = maxOffset() + (x - maxOffset()) / 3.0;
    setContentOffsetX(x);
    event->accept();
}

void CardCollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    dragging = false;
    event->accept();
    const double dx = event->position().x() - dragStart.x();
    // At least a millisecond, so the speed below never divides by zero.
    const double elapsed = std::max(0.001, Environment::current().scheduler().now() - dragStartTime);
    const int startPage = width() > 0 ? int(std::lround(dragStartOffset / width())) : 0;
    int page = nearestPage();
    // A flick, faster than flickSpeed and longer than 10 points, moves exactly one page from the
    // start page wherever it was let go. dx -60 in 0.1 s is 600 points a second, so the next page.
    if (std::abs(dx) / elapsed > flickSpeed && std::abs(dx) > 10.0)
        page = dx < 0 ? startPage + 1 : startPage - 1;
    page = std::clamp(page, 0, std::max(0, int(cells.size()) - 1));
    // A click without movement puts the content back and neither animates nor reports.
    if (std::abs(dx) < 1.0 && page == startPage) {
        setContentOffsetX(dragStartOffset);
        return;
    }
    settleAt(page);
}

void CardCollectionView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Whichever axis turned further decides, so sideways and vertical wheels both page.
    const int along = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    wheelAccumulator += along;
    // Small deltas add up to a notch: three trackpad deltas of -40 make -120 and turn to the next
    // page. Any remainder is dropped.
    if (std::abs(wheelAccumulator) >= wheelStep) {
        const int step = wheelAccumulator < 0 ? 1 : -1;
        wheelAccumulator = 0.0;
        // An out-of-range page is clamped by scrollToItem, which does nothing when there are no
        // cells.
        settleAt(nearestPage() + step);
    }
    event->accept();
}

void CardCollectionView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        // Right goes to the next page, Left to the one before.
        settleAt(nearestPage() + (event->key() == Qt::Key_Right ? 1 : -1));
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

} // namespace vexlo

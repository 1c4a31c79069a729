/*
 * Lays out owner-supplied cells side by side in a horizontal strip and scrolls it by a content
 * offset. Cells are kept per item in `cells`, guarded by QPointer, and their sizes are cached in
 * `itemSizes`; placeCells positions every cell from those sizes minus the offset, and each offset
 * change goes through setContentOffset, which calls it. A drag moves the offset directly, then
 * hands off to glideTo, an ease-out animation that calls didEndDecelerating when it lands. Offsets
 * asked for from code animate separately and end with didEndScrollingAnimation.
 */
#include "views/PagingView.h"

#include "core/Environment.h"
#include "views/Animation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

// Names under which Animation::start and Animation::stop address the glide and the scroll from
// code separately.
const QByteArray decelerationKey = QByteArrayLiteral("deceleration");
const QByteArray scrollKey = QByteArrayLiteral("scrollAnimation");

// A finger that rests this long before it lets go has no speed left.
constexpr double restingTime = 0.1;
// One notch of a mouse wheel.
constexpr int wheelNotch = 120;
// Beyond the first or last item a drag moves the content only this much of the way.
constexpr double edgeResistance = 0.5;

double now()
{
    return Environment::current().scheduler().now();
}

} // namespace

PagingView::PagingView(QWidget *parent) : View(parent)
{
    setObjectName(QStringLiteral("collectionView"));
}

void PagingView::registerCell(const QString &reuseIdentifier, CellFactory factory)
{
    // Registering a kind twice replaces its factory in place instead of adding a second entry.
    for (auto &entry : factories)
        if (entry.first == reuseIdentifier) {
            entry.second = std::move(factory);
            return;
        }
    factories.append({reuseIdentifier, std::move(factory)});
}

QWidget *PagingView::dequeueReusableCell(const QString &reuseIdentifier, int item)
{
    if (item < 0)
        return nullptr;
    // An existing cell of the same kind for this item is reused; otherwise the factory builds one,
    // and the old cell at that index, of any kind, is deleted.
    if (item < cells.size() && cells[item].widget && cells[item].reuseIdentifier == reuseIdentifier)
        return cells[item].widget;
    const auto found = std::find_if(factories.cbegin(), factories.cend(), [&](const auto &entry) {
        return entry.first == reuseIdentifier;
    });
    // An unknown kind, an empty factory or a null result returns null and leaves the item's old
    // cell alone.
    if (found == factories.cend() || !found->second)
        return nullptr;
    QWidget *cell = found->second(this);
    if (!cell)
        return nullptr;
    cell->setParent(this);
    cell->setObjectName(reuseIdentifier + QString::number(item));
    // Empty slots are added so an item beyond the current count can be filled; deleting a null
    // QPointer's data does nothing.
    while (cells.size() <= item)
        cells.append(Cell{});
    delete cells[item].widget.data();
    cells[item] = Cell{cell, reuseIdentifier};
    return cell;
}

void PagingView::reloadData()
{
    // A missing or negative count is 0, which deletes every cell.
    const int count = numberOfItems ? std::max(0, numberOfItems()) : 0;
    while (cells.size() > count)
        delete cells.takeLast().widget.data();
    while (cells.size() < count)
        cells.append(Cell{});
    for (int item = 0; item < count; ++item) {
        QWidget *cell = cellForItem ? cellForItem(item) : nullptr;
        // A cell handed out by dequeueReusableCell is already stored at this index and is skipped;
        // only a different widget replaces and deletes the old one.
        if (cell && cell != cells[item].widget) {
            // A cell the owner made itself, not through a registered kind.
            cell->setParent(this);
            delete cells[item].widget.data();
            cells[item] = Cell{cell, QString()};
        }
    }
    invalidateLayout();
    // After a shrink the offset is pulled back inside the content: three 320-wide items in a
    // 320-wide view allow at most 640.
    setContentOffset(QPointF(std::clamp(offset.x(), 0.0, maximumOffsetX()), offset.y()));
}

void PagingView::invalidateLayout()
{
    itemSizes.clear();
    for (int item = 0; item < cells.size(); ++item)
        itemSizes.append(sizeForItem ? sizeForItem(item) : QSizeF(size()));
    placeCells();
}

QWidget *PagingView::cellForItemAt(int item) const
{
    return item >= 0 && item < cells.size() ? cells[item].widget.data() : nullptr;
}

QRectF PagingView::frameForItem(int item) const
{
    if (item < 0 || item >= itemSizes.size())
        return {};
    double x = 0.0;
    for (int i = 0; i < item; ++i)
        x += itemSizes[i].width();
    return {QPointF(x, 0.0), itemSizes[item]};
}

void PagingView::placeCells()
{
    double x = 0.0;
    for (int item = 0; item < cells.size(); ++item) {
        // Cells are shifted by the offset: an item at content x 640 with offset 320 sits at widget
        // x 320. A slot whose widget is gone still advances x.
        const QSizeF itemSize = item < itemSizes.size() ? itemSizes[item] : QSizeF(size());
        if (QWidget *cell = cells[item].widget) {
            const QRectF frame(x - offset.x(), -offset.y(), itemSize.width(), itemSize.height());
            cell->setGeometry(frame.toRect());
            cell->show();
        }
        x += itemSize.width();
    }
}

QSizeF PagingView::contentSize() const
{
    double width = 0.0;
    double height = 0.0;
    for (const QSizeF &itemSize : itemSizes) {
        width += itemSize.width();
        height = std::max(height, itemSize.height());
    }
    return {width, height};
}

double PagingView::maximumOffsetX() const
{
    // Zero when the content is narrower than the view, so the clamps against it pin the offset at
    // 0.
    return std::max(0.0, contentSize().width() - width());
}

double PagingView::pageWidth() const
{
    return width();
}

int PagingView::pageCount() const
{
    // The small subtraction keeps an exact multiple from gaining a page: 960/320 gives 3 pages,
    // not 4. There is at least 1 page even with no content.
    return std::max(1, int(std::ceil(contentSize().width() / pageWidth() - 1e-9)));
}

int PagingView::nearestPage() const
{
    return pageWidth() > 0.0 ? int(std::lround(offset.x() / pageWidth())) : 0;
}

void PagingView::setScrollEnabled(bool on)
{
    scrollEnabled = on;
    // Turning scrolling off mid-drag drops the gesture, so later moves and the release are
    // ignored.
    if (!on)
        tracking = dragging = false;
}

void PagingView::setContentOffset(const QPointF &contentOffset)
{
    if (offset == contentOffset)
        return;
    offset = contentOffset;
    placeCells();
}

void PagingView::setContentOffset(const QPointF &contentOffset, bool animated)
{
    // Any glide or earlier scroll is stopped first, so the new animation starts from where the
    // content is now.
    stopDeceleration();
    Animation::stop(this, scrollKey);
    if (!animated) {
        setContentOffset(contentOffset);
        return;
    }
    const QPointF from = offset;
    AnimationOptions options;
    options.duration = scrollAnimationDuration;
    // An animation stops with its owner, so these never outlive the view.
    scrollAnimation = Animation::start(
        this, options,
        [this, from, contentOffset](double p) {
            setContentOffset(from + (contentOffset - from) * p);
        },
        [this](bool finished) {
            if (finished && didEndScrollingAnimation)
                didEndScrollingAnimation();
        },
        scrollKey);
}

void PagingView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    const QRectF visible(offset, QSizeF(size()));
    QPointF target = offset;
    // The right edge is fitted first and the left edge after, so a rectangle wider than the view
    // ends with its left edge in view.
    if (rect.right() > visible.right())
        target.setX(rect.right() - width());
    if (rect.left() < target.x())
        target.setX(rect.left());
    if (rect.bottom() > visible.bottom())
        target.setY(rect.bottom() - height());
    if (rect.top() < target.y())
        target.setY(rect.top());
    const QSizeF content = contentSize();
    target.setX(std::clamp(target.x(), 0.0, maximumOffsetX()));
    target.setY(std::clamp(target.y(), 0.0, std::max(0.0, content.height() - height())));
    if (target == offset)
        return;
    setContentOffset(target, animated);
}

void PagingView::scrollToItem(int item, bool animated)
{
    if (cells.isEmpty())
        return;
    // Out-of-range items clamp to the first or last. The animated path glides through glideTo, so
    // the owner hears didEndDecelerating, not didEndScrollingAnimation.
    const double x = frameForItem(std::clamp(item, 0, int(cells.size()) - 1)).x();
    Animation::stop(this, scrollKey);
    if (animated) {
        glideTo(x);
        return;
    }
    stopDeceleration();
    setContentOffset(QPointF(std::clamp(x, 0.0, maximumOffsetX()), offset.y()));
}

bool PagingView::isDecelerating() const
{
    return deceleration && deceleration->isRunning();
}

bool PagingView::isScrollAnimating() const
{
    return scrollAnimation && scrollAnimation->isRunning();
}

void PagingView::finishDeceleration()
{
    if (isDecelerating())
        deceleration->finish();
}

void PagingView::stopDeceleration()
{
    if (isDecelerating())
        deceleration->cancel();
}

void PagingView::decelerateToPage(int page)
{
    glideTo(page * pageWidth());
}

void PagingView::glideTo(double x)
{
    // The target is clamped into the content, so a page past the content's end stops at the last
    // reachable offset.
    const QPointF to(std::clamp(x, 0.0, maximumOffsetX()), offset.y());
    auto rest = [this](bool finished) {
        if (finished && didEndDecelerating)
            didEndDecelerating();
    };
    if (std::abs(to.x() - offset.x()) < 0.5) {
        // Already on the page (let go right on it): nothing to glide, but the swipe has
        // still come to rest there, and the owner's page must follow it.
        stopDeceleration();
        setContentOffset(to);
        rest(true);
        return;
    }
    const QPointF from = offset;
    AnimationOptions options;
    options.duration = decelerationDuration;
    options.curve = AnimationCurve::EaseOut;
    deceleration = Animation::start(
        this, options, [this, from, to](double p) { setContentOffset(from + (to - from) * p); },
        rest, decelerationKey);
}

void PagingView::layoutSubviews()
{
    // A new width (a rotated or resized window) keeps the page that was in view. A moment
    // without any width has no pages, so the last real width still tells which it was.
    const int newWidth = width();
    if (newWidth > 0) {
        // Offset 640 at width 320 is page 2, which becomes 800 at width 400. Running animations
        // are finished first so they do not go on toward an offset of the old width.
        if (laidOutWidth > 0 && newWidth != laidOutWidth && paging) {
            if (isScrollAnimating())
                scrollAnimation->finish();
            finishDeceleration();
            const double page = std::round(offset.x() / laidOutWidth);
            offset.setX(page * newWidth);
        }
        laidOutWidth = newWidth;
    }
    invalidateLayout();
}

void PagingView::mousePressEvent(QMouseEvent *event)
{
    if (cells.isEmpty()) {
        event->ignore();
        return;
    }
    // While a scroll asked for from code runs, the pages do not take a finger: that
    // scroll ends with the owner's callback, which a drag would cancel.
    if (event->button() != Qt::LeftButton || !scrollEnabled || isScrollAnimating()) {
        event->accept();
        return;
    }
    stopDeceleration();
    tracking = true;
    dragging = false;
    // Moves measure from where the press and the content started, so the content follows the
    // finger by its distance from the press.
    pressX = lastX = event->position().x();
    pressOffsetX = offset.x();
    lastTime = now();
    velocity = 0.0;
    event->accept();
}

void PagingView::mouseMoveEvent(QMouseEvent *event)
{
    if (!tracking)
        return;
    const double x = event->position().x();
    // Below dragThreshold the press stays a tap; once past it, the drag stays on even if the
    // finger comes back.
    if (!dragging && std::abs(x - pressX) < dragThreshold)
        return;
    dragging = true;
    const double time = now();
    // Velocity comes from the last two moves only; moves with no elapsed time are skipped, which
    // avoids a division by zero.
    if (time > lastTime) {
        velocity = (x - lastX) / (time - lastTime);
        lastTime = time;
    }
    lastX = x;
    // Dragging left raises the offset. Past an edge only half the overshoot applies: a finger 40
    // points right of a press at offset 0 gives -20.
    double target = pressOffsetX - (x - pressX);
    const double maxX = maximumOffsetX();
    if (target < 0.0)
        target *= edgeResistance;
    else if (target > maxX)
        target = maxX + (target - maxX) * edgeResistance;
    setContentOffset(QPointF(target, offset.y()));
    event->accept();
}

void PagingView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!tracking || event->button() != Qt::LeftButton)
        return;
    tracking = false;
    event->accept();
    if (!dragging)
        return;
    dragging = false;
    const double width = pageWidth();
    if (width <= 0.0)
        return;
    // A finger that paused before letting go ends with no speed, so only the nearest page counts.
    if (now() - lastTime > restingTime)
        velocity = 0.0;
    // Without a flick the nearest page wins: offset 500 at width 320 rounds to page 2.
    int page = int(std::round(offset.x() / width));
    if (paging) {
        // A flick needs its speed and the net movement to agree: a leftward flick (negative
        // velocity) counts only if the offset has grown past where the press began.
        const int startPage = int(std::round(pressOffsetX / width));
        // A quick flick turns one page in its direction however short it was.
        if (velocity <= -flickVelocity && offset.x() > pressOffsetX)
            page = startPage + 1;
        else if (velocity >= flickVelocity && offset.x() < pressOffsetX)
            page = startPage - 1;
        decelerateToPage(std::clamp(page, 0, pageCount() - 1));
        return;
    }
    // Without paging the content only springs back inside its bounds.
    const double inside = std::clamp(offset.x(), 0.0, maximumOffsetX());
    // Already inside the bounds, the swipe has come to rest where it is, so the owner hears it at
    // once.
    if (inside != offset.x())
        decelerateToPage(int(std::round(inside / width)));
    else if (didEndDecelerating)
        didEndDecelerating();
}

void PagingView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // The event is accepted but ignored while a drag, glide or scroll from code is under way, so
    // notches cannot stack onto a moving page.
    if (!scrollEnabled || !paging || tracking || isScrollAnimating() || isDecelerating() ||
        pageWidth() <= 0.0)
        return;
    const QPoint delta = event->angleDelta();
    // The larger axis wins, so a horizontal touchpad swipe and a vertical wheel both turn pages.
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // Small touchpad deltas add up until they reach one notch of 120. The sum is then reset,
    // dropping the remainder.
    wheelAmount += amount;
    if (std::abs(wheelAmount) < wheelNotch)
        return;
    // Turning the wheel away from you, or swiping left on a touchpad, shows the next page.
    const int step = wheelAmount < 0 ? 1 : -1;
    wheelAmount = 0;
    const int page = int(std::round(offset.x() / pageWidth())) + step;
    // A turn past the first or last page is dropped, and the notch is spent all the same.
    if (page < 0 || page >= pageCount())
        return;
    decelerateToPage(page);
}

void PagingView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !scrollEnabled || !paging ||
        cells.isEmpty()) {
        View::keyPressEvent(event);
        return;
    }
    // The arrow is accepted even when the turn is skipped during a drag or a scroll from code, so
    // it never reaches the parent.
    event->accept();
    // Each press turns a page on from the one nearest, even while the last turn still glides.
    if (!tracking && !isScrollAnimating())
        scrollToItem(nearestPage() + (key == Qt::Key_Right ? 1 : -1), true);
}

} // namespace vexlo

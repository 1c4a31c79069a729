#pragma once

#include "views/View.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

namespace vexlo {

class Animation;

// The phone's collection view with one section and a horizontal flow layout without
// insets or spacing: the items stand side by side, each as large as the owner says (by
// default as large as the view), and the view shows the part of them under its content
// offset. A drag moves the items; with paging on, letting go glides to a whole page (the
// view's width), a quick flick turns one page however short it was, and the wheel and the
// arrow keys turn a page at a time. The owner answers the item count and each item's cell
// and size, and hears when a swipe has come to rest (`didEndDecelerating`) and when an
// animated scroll asked for from code has ended (`didEndScrollingAnimation`). Cells of a
// registered kind are named after their kind and item ("ruleCollectionViewCell0").
class PagingView : public View
{
    Q_OBJECT
    Q_PROPERTY(QPointF contentOffset READ contentOffset WRITE setContentOffset)

public:
    using CellFactory = std::function<QWidget *(QWidget *parent)>;

    explicit PagingView(QWidget *parent = nullptr);

    // Data source and delegate.
    std::function<int()> numberOfItems;
    std::function<QWidget *(int item)> cellForItem;
    std::function<QSizeF(int item)> sizeForItem;
    std::function<void()> didEndDecelerating;
    std::function<void()> didEndScrollingAnimation;

    // The cells of one kind are made by `factory`.
    void registerCell(const QString &reuseIdentifier, CellFactory factory);
    // The cell of that kind for the item: the one it had, else a new one.
    QWidget *dequeueReusableCell(const QString &reuseIdentifier, int item);
    // Asks the owner for every item afresh; cells of items that are gone are deleted, and the
    // content offset stays within the content.
    void reloadData();
    // Asks the item sizes again and places the cells at once.
    void invalidateLayout();
    int itemCount() const { return int(cells.size()); }
    QWidget *cellForItemAt(int item) const;
    // The item's rectangle in content coordinates.
    QRectF frameForItem(int item) const;

    bool isPagingEnabled() const { return paging; }
    void setPagingEnabled(bool on) { paging = on; }
    bool isScrollEnabled() const { return scrollEnabled; }
    void setScrollEnabled(bool on);
    bool showsHorizontalScrollIndicator() const { return horizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool on) { horizontalIndicator = on; }
    bool showsVerticalScrollIndicator() const { return verticalIndicator; }
    void setShowsVerticalScrollIndicator(bool on) { verticalIndicator = on; }

    QPointF contentOffset() const { return offset; }
    // Moves the content at once, without telling the owner.
    void setContentOffset(const QPointF &contentOffset);
    // Animated, the owner hears `didEndScrollingAnimation` when the content arrives.
    void setContentOffset(const QPointF &contentOffset, bool animated);
    // Scrolls as little as needed, within the content, for the rectangle to be in view.
    void scrollRectToVisible(const QRectF &rect, bool animated);
    // Turns to the item's page (the first or the last one beyond them); animated, it glides
    // there as after a swipe and the owner hears `didEndDecelerating` when it comes to rest.
    void scrollToItem(int item, bool animated);
    // The page the content is nearest to.
    int nearestPage() const;
    QSizeF contentSize() const;

    bool isTracking() const { return tracking; }
    bool isDragging() const { return dragging; }
    bool isDecelerating() const;
    bool isScrollAnimating() const;
    // Lands a swipe that is still gliding on its page now, telling the owner as usual.
    void finishDeceleration();

    // How long an animated scroll from code takes, and the glide to a page after a swipe.
    static constexpr double scrollAnimationDuration = 0.3;
    static constexpr double decelerationDuration = 0.3;
    // How far a finger moves before a press becomes a drag.
    static constexpr double dragThreshold = 6.0;
    // A swipe at least this fast (points a second) turns the page even when short.
    static constexpr double flickVelocity = 300.0;

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Cell
    {
        QPointer<QWidget> widget;
        QString reuseIdentifier;
    };

    void placeCells();
    double maximumOffsetX() const;
    double pageWidth() const;
    int pageCount() const;
    // Glides to the page, or to that offset within the content, then tells the owner the
    // swipe has come to rest.
    void decelerateToPage(int page);
    void glideTo(double x);
    void stopDeceleration();

    QList<QPair<QString, CellFactory>> factories;
    QList<Cell> cells;
    QList<QSizeF> itemSizes;
    QPointF offset;
    bool paging = false;
    bool scrollEnabled = true;
    bool horizontalIndicator = true;
    bool verticalIndicator = true;
    int laidOutWidth = 0;

    bool tracking = false;
    bool dragging = false;
    double pressX = 0.0;
    double pressOffsetX = 0.0;
    double lastX = 0.0;
    double lastTime = 0.0;
    double velocity = 0.0;
    int wheelAmount = 0;
    QPointer<Animation> deceleration;
    QPointer<Animation> scrollAnimation;
};

} // namespace vexlo

#pragma once

#include "views/View.h"

#include <QList>
#include <QPointF>
#include <QPointer>

#include <functional>

namespace vexlo {

// The pack preview's carousel, the platform's collection view with a horizontal paging
// layout reduced to what the preview needs: one section of items, each exactly as large as
// the carousel, side by side without insets or spacing. A drag (mouse), the wheel, the
// arrow keys and `scrollToItem` move it a page at a time; once it comes to rest,
// `scrollViewDidEndDecelerating` reports. Children: "collectionContentView", which holds
// the item cells.
class CardCollectionView : public View
{
    Q_OBJECT
    Q_PROPERTY(double contentOffsetX READ contentOffsetX WRITE setContentOffsetX)

public:
    explicit CardCollectionView(QWidget *parent = nullptr);

    // The owner's data source: how many items, and a new cell (a widget) for each.
    std::function<int(CardCollectionView *view)> numberOfItems;
    std::function<QWidget *(CardCollectionView *view, int item)> cellForItem;
    std::function<void(CardCollectionView *view)> scrollViewDidEndDecelerating;

    // Drops every cell and asks the owner for the items again.
    void reloadData();
    int numberOfItemsShown() const { return int(cells.size()); }
    QWidget *cellForItemAt(int item) const;

    double contentOffsetX() const { return offsetX; }
    void setContentOffsetX(double x);
    double contentWidth() const { return width() * double(cells.size()); }
    // Moves to the item's page; animated moves report once they come to rest.
    void scrollToItem(int item, bool animated);
    // The page the content rests nearest to.
    int nearestPage() const;

    static constexpr double pagingDuration = 0.3;

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double maxOffset() const;
    void settleAt(int page);

    QWidget *content;
    QList<QPointer<QWidget>> cells;
    double offsetX = 0.0;
    bool dragging = false;
    QPointF dragStart;
    double dragStartOffset = 0.0;
    double dragStartTime = 0.0;
    double wheelAccumulator = 0.0;
};

} // namespace vexlo

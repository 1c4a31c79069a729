/*
 * A plain scroll area that shows one fixed-height row per app and tells taps from drags itself.
 * Rows are built by `reloadData` from the owner's `numberOfRows` and `configureCell` hooks, and
 * stacked by `layoutRows`. The content widget ignores the mouse, so every press, move and release
 * reaches the viewport's event filter. The filter scrolls the list by hand once a press has moved
 * more than 8 pt, and otherwise turns the release into `didSelectRow`. `pressed`, `dragging`,
 * `pressPoint` and `pressScroll` carry one gesture from press to release.
 */
#include "prompts/OtherAppsTableView.h"

#include "prompts/OtherAppTableViewCell.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace vexlo {
namespace {

// How far a finger may move before a tap becomes a drag of the list.
constexpr int dragThreshold = 8;

} // namespace

OtherAppsTableView::OtherAppsTableView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    content = new QWidget;
    content->setObjectName(QStringLiteral("tableContentView"));
    // Taps and drags land on the viewport, which tells a tap on a row from a drag.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport()->setCursor(Qt::PointingHandCursor);
    setWidget(content);
    // The viewport's mouse events come through `eventFilter`, where the gesture is tracked.
    viewport()->installEventFilter(this);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void OtherAppsTableView::reloadData()
{
    // Old rows are deleted outright, not reused.
    for (const auto &cell : cells)
        delete cell.data();
    cells.clear();
    // Without a row-count hook the list is empty.
    const int count = numberOfRows ? numberOfRows() : 0;
    for (int row = 0; row < count; ++row) {
        auto *cell = new OtherAppTableViewCell(content);
        cell->setObjectName(OtherAppTableViewCell::reuseIdentifier + QString::number(row));
        if (configureCell)
            configureCell(cell, row);
        cell->show();
        cells.append(cell);
    }
    // Sizes the new rows right away, without waiting for a resize.
    layoutRows();
}

OtherAppTableViewCell *OtherAppsTableView::cellForRow(int row) const
{
    return row >= 0 && row < cells.size() ? cells.at(row).data() : nullptr;
}

void OtherAppsTableView::selectRow(int row)
{
    if (row >= 0 && row < cells.size() && didSelectRow)
        didSelectRow(row);
}

void OtherAppsTableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutRows();
}

void OtherAppsTableView::layoutRows()
{
    const int width = viewport()->width();
    // Rows are placed on whole points: a height of 44.4 gives 44 pt rows.
    const int height = int(std::lround(rowHeight));
    // The content's height is the sum of all rows; the scroll range comes from it.
    content->resize(width, height * int(cells.size()));
    for (int row = 0; row < cells.size(); ++row)
        if (cells.at(row))
            cells.at(row)->setGeometry(0, row * height, width, height);
}

int OtherAppsTableView::rowAt(const QPoint &viewportPoint) const
{
    // Viewport coordinates plus the scroll offset give a point in the content.
    const int y = viewportPoint.y() + verticalScrollBar()->value();
    // With 44 pt rows, content y 100 gives row 2.
    const int row = int(std::floor(y / rowHeight));
    // Points above the content or past the last row give −1.
    return y >= 0 && row < cells.size() ? row : -1;
}

bool OtherAppsTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // A new gesture starts as a possible tap, remembering where it started and the scroll
        // offset at that moment.
        pressed = true;
        dragging = false;
        pressPoint = mouse->position().toPoint();
        pressScroll = verticalScrollBar()->value();
        // Consumed, so the press does not start the scroll area's own handling.
        return true;
    }
    case QEvent::MouseMove: {
        if (!pressed)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int dy = mouse->position().toPoint().y() - pressPoint.y();
        // Moves of 8 pt or less keep the gesture a tap; once it is a drag it stays one.
        if (!dragging && std::abs(dy) > dragThreshold)
            dragging = true;
        if (dragging)
            verticalScrollBar()->setValue(pressScroll - dy);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!pressed || mouse->button() != Qt::LeftButton)
            break;
        pressed = false;
        if (!dragging) {
            const int row = rowAt(mouse->position().toPoint());
            // A tap selects a row only when it starts and ends on that same row.
            if (row >= 0 && rowAt(pressPoint) == row)
                selectRow(row);
        }
        dragging = false;
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vexlo

#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

namespace vexlo {

class OtherAppTableViewCell;

// The scrolling column of the other-apps rows, one section, every row the same height,
// no scroll indicators, no separators, no selection highlight. Its owner answers the row
// count, fills each cell and handles a tap on a row; a drag scrolls the list instead.
class OtherAppsTableView : public QScrollArea
{
    Q_OBJECT

public:
    explicit OtherAppsTableView(QWidget *parent = nullptr);

    std::function<int()> numberOfRows;
    std::function<void(OtherAppTableViewCell *cell, int row)> configureCell;
    std::function<void(int row)> didSelectRow;
    double rowHeight = 44;

    // Builds the rows afresh from the owner's answers.
    void reloadData();
    int rowCountShown() const { return int(cells.size()); }
    OtherAppTableViewCell *cellForRow(int row) const;
    // What a tap on the row does.
    void selectRow(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutRows();
    int rowAt(const QPoint &viewportPoint) const;

    QWidget *content = nullptr;
    QList<QPointer<OtherAppTableViewCell>> cells;
    QPoint pressPoint;
    int pressScroll = 0;
    bool pressed = false;
    bool dragging = false;
};

} // namespace vexlo

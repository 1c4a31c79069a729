#include "menu/PackTableView.h"

#include "menu/MenuCategoryTableViewCell.h"
#include "views/Button.h"

#include <QPalette>

namespace vexlo {

PackTableView::PackTableView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    resize(0, 0); // placed by the screen's layout; spares the size-to-contents of a first show
    content = new QWidget;
    content->setObjectName(QStringLiteral("tableContentView"));
    setWidget(content);
    // The white viewport shows through: the rows need no second fill of their own.
    content->setAutoFillBackground(false);
}

void PackTableView::reloadData()
{
    if (isHidden())
        reloadPending = true;
    else
        rebuildRows();
}

void PackTableView::rebuildRows()
{
    reloadPending = false;
    const int count = numberOfRows ? std::max(0, numberOfRows(this)) : 0;
    while (rows.size() > count)
        delete rows.takeLast();
    while (rows.size() < count) {
        auto *cell = new MenuCategoryTableViewCell(content);
        const int row = int(rows.size());
        cell->setProperty("row", row);
        connect(cell, &MenuCategoryTableViewCell::tapped, this, [this, cell] {
            if (didSelectRow)
                didSelectRow(this, cell->property("row").toInt());
        });
        rows.push_back(cell);
    }
    for (int row = 0; row < count; ++row)
        fillRow(row);
    // Shown once placed: a widget shown before it has a size is sized to its contents first.
    layoutRows();
    for (MenuCategoryTableViewCell *cell : std::as_const(rows))
        cell->show();
}

void PackTableView::reloadRow(int row)
{
    if (reloadPending)
        return; // every row is filled when the table is shown
    const int count = numberOfRows ? numberOfRows(this) : 0;
    if (row < 0 || row >= rows.size() || count != rows.size()) {
        reloadData();
        return;
    }
    fillRow(row);
}

void PackTableView::fillRow(int row)
{
    MenuCategoryTableViewCell *cell = rows.at(row);
    if (cellForRow)
        cellForRow(this, cell, row);
}

int PackTableView::numberOfRowsShown() const
{
    reloadIfPending();
    return int(rows.size());
}

MenuCategoryTableViewCell *PackTableView::cellForRowAt(int row) const
{
    reloadIfPending();
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

void PackTableView::setTableFooterView(QWidget *view)
{
    delete footer;
    footer = view;
    if (footer) {
        footer->setParent(content);
        footer->setObjectName(QStringLiteral("tableFooterView"));
        footer->show();
    }
    layoutRows();
}

QList<QWidget *> PackTableView::focusChain() const
{
    reloadIfPending();
    QList<QWidget *> chain;
    for (MenuCategoryTableViewCell *cell : rows) {
        chain.push_back(cell);
        chain.push_back(cell->actionButton.data());
    }
    return chain;
}

void PackTableView::reloadIfPending() const
{
    // The rows are the table's contents as the owner describes them; building them late
    // changes nothing a caller can see but when the work is done.
    if (reloadPending)
        const_cast<PackTableView *>(this)->rebuildRows();
}

void PackTableView::showEvent(QShowEvent *event)
{
    reloadIfPending();
    QScrollArea::showEvent(event);
}

void PackTableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutRows();
}

void PackTableView::layoutRows()
{
    const int w = viewport()->width();
    const int h = int(rowHeight);
    int y = 0;
    for (MenuCategoryTableViewCell *cell : rows) {
        cell->setGeometry(0, y, w, h);
        y += h;
    }
    if (footer) {
        footer->setGeometry(0, y, w, footer->height());
        y += footer->height();
    }
    content->resize(w, y);
}

} // namespace vexlo

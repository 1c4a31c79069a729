#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

namespace vexlo {

class MenuCategoryTableViewCell;

// One of the menu's pack lists, the platform's table view reduced to what the menu needs:
// one section of equally high rows that the owner counts and fills, and a footer view
// below the last row. Rows are kept and reused across reloads. It shows no scroll
// indicators; the wheel scrolls it, and so does the keyboard focus moving down the rows.
class PackTableView : public QScrollArea
{
    Q_OBJECT

public:
    explicit PackTableView(QWidget *parent = nullptr);

    std::function<int(PackTableView *table)> numberOfRows;
    std::function<void(PackTableView *table, MenuCategoryTableViewCell *cell, int row)> cellForRow;
    std::function<void(PackTableView *table, int row)> didSelectRow;
    double rowHeight = 55.0;

    // Asks the owner for the rows again and fills every row. A hidden table (the list that is
    // not on display) does so when it is next shown or asked for a row, so that a launch
    // builds only the list on screen.
    void reloadData();
    // Fills one row again; a row past the end reloads everything.
    void reloadRow(int row);
    int numberOfRowsShown() const;
    // The row cell on display, or null past the end.
    MenuCategoryTableViewCell *cellForRowAt(int row) const;

    // Takes ownership; the footer keeps its height and takes the table's width.
    void setTableFooterView(QWidget *footer);
    QWidget *tableFooterView() const { return footer; }

    // The focusable children of the rows, top to bottom, for the screen's Tab order.
    QList<QWidget *> focusChain() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutRows();
    void fillRow(int row);
    void rebuildRows();
    // Carries out a reload put off while the table was hidden.
    void reloadIfPending() const;

    bool reloadPending = false;
    QWidget *content;
    QList<MenuCategoryTableViewCell *> rows;
    QPointer<QWidget> footer;
};

} // namespace vexlo

#pragma once

#include "views/View.h"

#include <QPainterPath>

namespace vexlo {

// A white parallelogram whose top edge is shifted to the right of its bottom edge by 0.08
// of the width.
class ParallelogramView : public View
{
    Q_OBJECT

public:
    explicit ParallelogramView(QWidget *parent = nullptr);
    static QPainterPath shape(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vexlo

#pragma once

#include "views/View.h"

#include <QPainterPath>

namespace vexlo {

// A white shape whose bottom and sides are straight and whose top is an arc: the sides
// rise to 0.3 of the height and the arc touches the top edge in the middle.
class ArcView : public View
{
    Q_OBJECT

public:
    explicit ArcView(QWidget *parent = nullptr);
    // The shape for a view of that size.
    static QPainterPath shape(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vexlo

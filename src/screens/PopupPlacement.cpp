#include "screens/PopupPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QWidget>

#include <algorithm>

namespace vexlo {

QRect placePopup(const QRect &popup, const QRect &area, const QPoint &anchor)
{
    QRect placed = popup;
    if (placed.right() > area.right())
        placed.moveLeft(anchor.x() - placed.width());
    if (placed.bottom() > area.bottom())
        placed.moveTop(anchor.y() - placed.height());
    // Inside, and from the left and the top when it is larger than the area.
    placed.moveLeft(
        std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(
        std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    return placed;
}

PopupPlacement::PopupPlacement(QGraphicsProxyWidget *phoneScreen, QObject *parent)
    : QObject(parent), screen(phoneScreen)
{
    // A pop-up is a window of its own, made by whichever widget opens it: only the
    // application sees them all.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PopupPlacement::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
        return false;
    if (moving || !watched->isWidgetType())
        return false;
    auto *popup = static_cast<QWidget *>(watched);
    // A hidden pop-up is given its place before it is shown, and is placed when it is.
    if (popup->windowType() == Qt::Popup && popup->isVisible())
        keepInside(popup);
    return false;
}

QRect PopupPlacement::shownAt(const QWidget *popup, const QPoint &global) const
{
    const QGraphicsProxyWidget *own = popup->graphicsProxyWidget();
    const QWidget *opener = popup->parentWidget();
    const auto *holder =
        own ? qobject_cast<const QGraphicsProxyWidget *>(own->parentWidget()) : nullptr;
    if (!screen || !holder || !opener || !screen->isAncestorOf(own))
        return {};
    // The toolkit shows it in the item of the widget that opened it, at the point of that
    // widget under the pixel.
    const QPointF inHolder =
        holder->subWidgetRect(opener).topLeft() + QPointF(opener->mapFromGlobal(global));
    return {holder->mapToItem(screen, inHolder).toPoint(), popup->size()};
}

void PopupPlacement::keepInside(QWidget *popup)
{
    const QRect wanted = shownAt(popup, popup->pos());
    if (wanted.isEmpty())
        return;
    const QRect area(QPoint(), screen->size().toSize());
    const QRect placed = placePopup(wanted, area, wanted.topLeft());
    if (placed == wanted)
        return;
    // The pop-up itself is moved, in the desktop's pixels through the window's scale: its
    // item in the scene takes its place from the pop-up's at every move, and an item moved
    // on its own would hand its scene place back to the pop-up as a desktop pixel.
    const QGraphicsProxyWidget *holder =
        static_cast<const QGraphicsProxyWidget *>(popup->graphicsProxyWidget()->parentWidget());
    const QWidget *opener = popup->parentWidget();
    QPoint global = opener
                        ->mapToGlobal(holder->mapFromItem(screen, QPointF(placed.topLeft())) -
                                      holder->subWidgetRect(opener).topLeft())
                        .toPoint();
    // A pixel is more than a point in a window smaller than the phone screen: the pixel
    // found may fall a point beside the edge, and is stepped inside.
    for (int step = 0; step < 4; ++step) {
        const QRect at = shownAt(popup, global);
        const int dx = at.left() < area.left()                                ? 1
                       : at.right() > area.right() && at.left() > area.left() ? -1
                                                                              : 0;
        const int dy = at.top() < area.top()                                  ? 1
                       : at.bottom() > area.bottom() && at.top() > area.top() ? -1
                                                                              : 0;
        if (dx == 0 && dy == 0)
            break;
        global += QPoint(dx, dy);
    }
    moving = true;
    popup->move(global);
    moving = false;
}

} // namespace vexlo

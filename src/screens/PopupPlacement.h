#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QGraphicsProxyWidget;
class QWidget;

namespace vexlo {

// Where a pop-up of `popup`'s size, wanted at `popup`'s place, opened at `anchor` (the
// pointer), goes so that it lies wholly in `area`: where it was wanted when it fits; past
// the right or the bottom edge it turns to the left of or above the anchor, as a desktop
// menu does at the screen's edge, and is then pushed inside. One larger than the area
// starts at the area's left or top.
QRect placePopup(const QRect &popup, const QRect &area, const QPoint &anchor);

// Keeps the pop-ups (context menus, the lists of combo boxes, completions) that the widgets
// of a phone screen shown in a scene open inside that phone screen. The toolkit shows such
// a pop-up in the scene at the place it asked for, measured against the desktop's screen;
// the part off the phone screen would be cut away.
class PopupPlacement final : public QObject
{
    Q_OBJECT

public:
    // `phoneScreen` is the item that shows the phone screen in the scene.
    PopupPlacement(QGraphicsProxyWidget *phoneScreen, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepInside(QWidget *popup);
    // Where, in the phone screen's points, the pop-up is shown when its top-left corner is
    // at `global`, the desktop's pixel the toolkit keeps as its place; an empty rectangle
    // for a pop-up not shown inside the phone screen.
    QRect shownAt(const QWidget *popup, const QPoint &global) const;

    QPointer<QGraphicsProxyWidget> screen;
    bool moving = false;
};

} // namespace vexlo

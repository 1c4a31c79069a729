/*
 * Draws a navy rounded outline around the widget inside a screen that got the keyboard focus by
 * Tab or Shift+Tab. An application-wide event filter watches focus changes everywhere, plus the
 * focused widget's moves, resizes and hides. follow moves the ring into the focused widget's
 * parent, and place sizes it to the widget's geometry grown by the ring width plus the gap.
 * paintEvent matches the ring's corners to the widget's cornerRadius property.
 */
#include "ui/FocusRing.h"

#include "ui/Palette.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace vexlo {
namespace {

// Together these give a margin of 5 around the control.
constexpr int ringWidth = 3;
constexpr int gap = 2;

} // namespace

FocusRing::FocusRing(QWidget *screen) : QWidget(screen), screen(screen)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The filter is installed on the application because focus can move to any descendant of the
    // screen, and these widgets are not known in advance.
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    // Geometry and hide events of the focused widget are handled before the focus check, since
    // they are not focus events.
    if (watched == focused && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    else if (watched == focused && event->type() == QEvent::Hide)
        follow(nullptr);
    // The filter always returns false, so every event still reaches its target.
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only descendants of the screen count; the screen itself and widgets outside it are ignored.
    if (!widget || !screen || widget == screen || !screen->isAncestorOf(widget))
        return false;
    if (event->type() == QEvent::FocusOut) {
        if (widget == focused)
            follow(nullptr);
        return false;
    }
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    // Any other focus reason, such as a mouse click, hides the ring.
    follow(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ? widget : nullptr);
    return false;
}

void FocusRing::follow(QWidget *widget)
{
    focused = widget;
    if (!widget || !widget->parentWidget()) {
        hide();
        return;
    }
    if (parentWidget() != widget->parentWidget()) {
        // Qt hides a widget whose parent changes, and the show below brings it back.
        setParent(widget->parentWidget());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    place();
    show();
    // Raised so it is painted above the focused control and its siblings.
    raise();
}

void FocusRing::place()
{
    if (!focused)
        return;
    const int margin = ringWidth + gap;
    // Kept inside the parent, where it would otherwise be cut off (full-width rows).
    const QRect around = focused->geometry().adjusted(-margin, -margin, margin, margin);
    // For a full-width row at (0, 10) sized 390 by 50 in a parent 390 wide, the area grows to x
    // from -5 to 395 and is clipped back to 0 to 390.
    setGeometry(parentWidget() ? around.intersected(parentWidget()->rect()) : around);
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    if (!focused)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(ringWidth / 2.0, ringWidth / 2.0, -ringWidth / 2.0, -ringWidth / 2.0);
    // The ring follows the control's own corners: round for round buttons and pills, soft
    // corners for the rest.
    const double shorter = std::min(ring.width(), ring.height());
    const double corner = focused->property("cornerRadius").toDouble();
    const double half = std::min(focused->width(), focused->height()) / 2.0;
    // A 200 by 50 pill with cornerRadius 25 has half 25; since 25 >= 24.5 it gets a fully round
    // ring. A square-cornered control, or one without the property (read as 0), gets max(8, 2) =
    // 8.
    const double radius = corner >= half - 0.5 ? shorter / 2.0 : std::max(8.0, corner + gap);
    painter.setPen(QPen(navyColor(), ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, radius, radius);
}

} // namespace vexlo

#pragma once

#include <QPointer>
#include <QWidget>

namespace vexlo {

// Outlines the control that has the keyboard focus inside `screen`, whenever the focus got
// there by the keyboard (Tab, Shift+Tab), so that a player without a mouse sees where they
// are. A mouse click hides it. The ring sits in the focused control's parent, just outside
// the control, and follows it when it moves or scrolls.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    explicit FocusRing(QWidget *screen);

    QWidget *target() const { return focused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *widget);
    void place();

    QPointer<QWidget> screen;
    QPointer<QWidget> focused;
};

} // namespace vexlo

/*
 * Decides where keyboard input goes. focusScreen moves the focus into a screen only when the focus
 * is currently outside it, and isFrontScreen reports whether a screen's key handling should run
 * now.
 */
#include "ui/KeyboardFocus.h"

#include "screens/NavigationController.h"
#include "screens/ViewController.h"
#include "screens/Window.h"

#include <QWidget>

namespace vexlo {

void focusScreen(QWidget *screen)
{
    if (!screen)
        return;
    QWidget *focus = screen->window() ? screen->window()->focusWidget() : nullptr;
    // When the window has no focus widget, the screen takes the focus.
    if (!focus || (focus != screen && !screen->isAncestorOf(focus)))
        screen->setFocus(Qt::OtherFocusReason);
}

bool isFrontScreen(const ViewController *screen)
{
    if (!screen || !screen->isAppeared())
        return false;
    if (const NavigationController *navigation = screen->navigationController())
        if (navigation->topViewController() != screen || navigation->isTransitioning())
            return false;
    // Any controller presented over the window's root makes this false, even when the screen is
    // the root itself.
    if (const auto *host = qobject_cast<const Window *>(screen->window()))
        if (host->topmostViewController() != host->rootViewController())
            return false;
    return true;
}

} // namespace vexlo

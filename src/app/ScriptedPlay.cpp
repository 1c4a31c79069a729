/*
 * Drives a menu-then-game run from a 10 ms timer. Each tick, step looks at the window's navigation
 * stack and makes at most one press. The first press is the menu's play button, and after that the
 * next button of a dealt card. `pressed` keeps the same card from being pressed twice, and
 * `played` counts the presses. finish stops the timer, so nothing happens after its message is
 * printed.
 */
#include "app/ScriptedPlay.h"

#include "game/CardTextView.h"
#include "game/GameViewController.h"
#include "menu/MenuViewController.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "services/AnalyticsHelper.h"

#include <cstdio>

namespace vexlo {

ScriptedPlay::ScriptedPlay(Window *window, int count, QObject *parent)
    : QObject(parent), window(window), count(count)
{
    // Often enough that a press follows a settled card within a frame or two.
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ScriptedPlay::step);
    timer.start();
}

void ScriptedPlay::finish(const char *message)
{
    timer.stop();
    std::printf("%s\n", message);
    std::fflush(stdout);
}

void ScriptedPlay::step()
{
    // The window is held through a QPointer, so it reads null once the window is destroyed.
    // Nothing is done while a transition runs.
    auto *navigation = window ? qobject_cast<NavigationController *>(window->rootViewController()) : nullptr;
    if (!navigation || navigation->isTransitioning())
        return;
    if (!started) {
        auto *menu = qobject_cast<MenuViewController *>(navigation->topViewController());
        if (!menu || !menu->isAppeared())
            return;
        started = true;
        menu->playButtonPress();
        return;
    }
    auto *game = qobject_cast<GameViewController *>(navigation->topViewController());
    if (!game) {
        // The menu refused to start (no packs ticked) and explains why in an alert.
        if (qobject_cast<MenuViewController *>(navigation->topViewController()) && navigation->presentedViewController())
            finish("no game");
        return;
    }
    CardTextView *card = nullptr;
    // Takes the last card in cardViews() order that is not being dismissed.
    for (CardTextView *c : game->cardViews())
        if (!c->isDismissing())
            card = c;
    // The same card as the last press means the next card has not been dealt yet.
    if (!card || card == pressed)
        return;
    // Checked only once a new card has appeared. With count 2: card A is pressed, then card B, and
    // when card C appears played equals 2 and the message is printed. With count 0 it finishes on
    // the first card.
    if (played == count) {
        finish(qPrintable(QStringLiteral("played %1 pending %2").arg(played).arg(AnalyticsHelper::pendingEventCount())));
        return;
    }
    // A card still entering ignores touches.
    if (!game->isUserInteractionEnabled())
        return;
    pressed = card;
    ++played;
    card->nextButtonPress();
}

} // namespace vexlo

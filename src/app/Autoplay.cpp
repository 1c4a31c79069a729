/*
 * Plays the game on its own for a given number of actions and prints what it did and what the
 * store then holds. The event filter waits for the first widget paint, then start and a chain of
 * step calls on a timer take over. Each step first answers any alert, prompt or rate view in
 * front, otherwise ticks packs on the menu or deals cards in the game, and then reports. Ticks are
 * printed as "tick <entity> <row> <new state>" before they are made; report prints "saved <kind>
 * <entity> <row> <value>" only for values that changed since last printed. Choices come from a
 * generator seeded with the process ID.
 */
#include "app/Autoplay.h"

#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "game/CardTextView.h"
#include "game/GameViewController.h"
#include "menu/MenuViewController.h"
#include "prompts/NotificationViewController.h"
#include "prompts/RateAppView.h"
#include "screens/AlertController.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "ui/DefaultButton.h"
#include "ui/SegmentedSwitch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace vexlo {
namespace {

void printLine(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Each line must be out before the next save starts: the process may die at any moment.
    std::fflush(stdout);
}

} // namespace

// Watches every event of the application until the first paint; with the process ID as seed, runs
// started one after another choose differently.
Autoplay::Autoplay(Window *window, int actions, QObject *parent)
    : QObject(parent), window(window), remaining(actions), random(std::uint32_t(::getpid()))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool Autoplay::eventFilter(QObject *watched, QEvent *event)
{
    // Any widget's first paint means the window is on screen; the filter goes at once and start is
    // queued rather than run inside the paint, and the event is always passed on.
    if (!started && event->type() == QEvent::Paint && watched->isWidgetType()) {
        started = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, &Autoplay::start);
    }
    return false;
}

int Autoplay::pick(int count)
{
    // A count of 0 or 1 gives 0 without drawing, so the range never becomes 0 to -1; pick(4) gives
    // 0 to 3.
    return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(random);
}

void Autoplay::start()
{
    printLine("playing");
    report(); // the values this run starts from, as the store holds them
    // One to four toggles before play, three to ten deals before going back.
    togglesBeforePlay = 1 + pick(4);
    dealsBeforeBack = 3 + pick(8);
    step();
}

void Autoplay::step()
{
    if (!window) {
        QCoreApplication::quit();
        return;
    }
    auto *navigation = qobject_cast<NavigationController *>(window->rootViewController());
    if (!navigation) {
        QCoreApplication::quit();
        return;
    }
    // Anything in front is answered first; the top screen is acted on only when no transition
    // runs, and a screen other than menu, game or root is popped back to the root.
    bool acted = answerWhatIsInFront(*navigation);
    if (!acted && !navigation->isTransitioning()) {
        ViewController *top = navigation->topViewController();
        if (auto *menu = qobject_cast<MenuViewController *>(top))
            acted = actOnMenu(*menu);
        else if (auto *game = qobject_cast<GameViewController *>(top))
            acted = actOnGame(*game);
        else if (top != navigation->rootViewController()) {
            navigation->popToRootViewController(false);
            acted = true;
        }
    }
    report();
    // Only a step that acted uses up an action; one that did nothing, such as during a transition,
    // is tried again after stepMilliseconds.
    if (acted && --remaining <= 0) {
        QCoreApplication::quit();
        return;
    }
    QTimer::singleShot(stepMilliseconds, this, &Autoplay::step);
}

bool Autoplay::answerWhatIsInFront(NavigationController &navigation)
{
    // A presented screen other than the root counts as an action: an alert with actions gets a
    // random one, the notification prompt its close button, any other is dismissed without
    // animation.
    ViewController *presented = window->topmostViewController();
    if (presented && presented != window->rootViewController()) {
        // An alert (the tracking question among them) is answered like a player would.
        if (auto *alert = qobject_cast<AlertController *>(presented); alert && !alert->actions().isEmpty())
            alert->triggerAction(pick(int(alert->actions().size())));
        else if (auto *prompt = qobject_cast<NotificationViewController *>(presented))
            prompt->closeButtonPress();
        else
            presented->dismiss(false);
        return true;
    }
    // The rate prompt lies over the screens: remind later (a star would open the store).
    for (RateAppView *prompt : navigation.findChildren<RateAppView *>())
        if (prompt->isVisible() && prompt->actionButton && prompt->actionButton->isVisible()) {
            prompt->actionButton->click();
            return true;
        }
    return false;
}

bool Autoplay::actOnMenu(MenuViewController &menu)
{
    const bool textsTicked = !menu.selectedTextPacksId().isEmpty();
    const bool punishmentsTicked = !menu.selectedPunishPacksId().isEmpty();
    // Play comes only once the toggles are used up and both kinds have a tick; a new count of one
    // to four follows.
    if (togglesBeforePlay <= 0 && textsTicked && punishmentsTicked) {
        menu.playButtonPress();
        togglesBeforePlay = 1 + pick(4);
        return true;
    }
    // Flips a tick in one of the two lists; before play, one that leaves a kind without any
    // tick gets one back.
    int list = pick(2);
    // Then the kind without ticks is chosen: punishments when texts are ticked, texts otherwise.
    if (togglesBeforePlay <= 0)
        list = textsTicked ? 1 : 0;
    const int current = menu.displayType == MenuDisplayType::Punish ? 1 : 0;
    if (list != current) {
        // Both the switch and the shown list are moved, so the rows below belong to the chosen
        // kind.
        menu.segmentControl->selectItemAt(list, false);
        menu.tabChanged(list);
    }
    const int rows = int(list == 0 ? menu.allTextPacks.size() : menu.allPunishPacks.size());
    // An empty list is no action, so the step comes again.
    if (rows == 0)
        return false;
    int row = pick(rows);
    // The chosen kind has no tick here, so the loop ends on its last row: with 5 rows, row 4.
    if (togglesBeforePlay <= 0)
        for (int r = 0; r < rows; ++r) // an unticked one
            if (!(list == 0 ? menu.allTextPacks[std::size_t(r)]->is_select()
                            : menu.allPunishPacks[std::size_t(r)]->is_select()))
                row = r;
    const ManagedObject &pack =
        list == 0 ? static_cast<const ManagedObject &>(*menu.allTextPacks[std::size_t(row)])
                  : *menu.allPunishPacks[std::size_t(row)];
    const bool ticked = list == 0 ? menu.allTextPacks[std::size_t(row)]->is_select()
                                  : menu.allPunishPacks[std::size_t(row)]->is_select();
    // The last field is the tick's state after the toggle: ticking the pack with row ID 12 ends in
    // "12 1".
    printLine("tick " + pack.entity().name.toUtf8() + ' ' + QByteArray::number(pack.rowId()) + ' ' +
              (ticked ? '0' : '1'));
    menu.toggleSelection(row);
    // The counter goes below zero while ticks are being restored; only a play resets it.
    --togglesBeforePlay;
    return true;
}

bool Autoplay::actOnGame(GameViewController &game)
{
    // After the set number of deals the game is left and a new count of three to ten is drawn.
    if (dealsBeforeBack <= 0) {
        game.backButtonPress();
        dealsBeforeBack = 3 + pick(8);
        return true;
    }
    // The punishment button counts as ready while it takes mouse events.
    const bool punishReady =
        game.punishButton && !game.punishButton->testAttribute(Qt::WA_TransparentForMouseEvents);
    CardTextView *card = nullptr;
    // Of the card views that take touches, the last one is used.
    if (game.isUserInteractionEnabled())
        for (CardTextView *view : game.cardViews())
            if (view->takesTouches())
                card = view;
    // With both possible a coin flip decides; with neither the step does nothing.
    if (punishReady && (!card || pick(2) == 0))
        game.punishButton->click();
    else if (card)
        card->nextButton->click();
    else
        return false;
    --dealsBeforeBack;
    return true;
}

void Autoplay::report()
{
    // Nothing is reported while the main context has unsaved changes, so each value printed is one
    // the store holds.
    if (!Environment::isInstalled() || CoreDataManager::shared().mainContext().hasChanges())
        return;
    // Every screen on the stack is read, not only the top one, so a menu under a game still
    // reports its ticks.
    if (window)
        if (auto *navigation = qobject_cast<NavigationController *>(window->rootViewController()))
            for (ViewController *screen : navigation->viewControllers()) {
                if (auto *menu = qobject_cast<MenuViewController *>(screen)) {
                    for (const Pack_text *pack : menu->allTextPacks)
                        reportValue("tick", *pack, pack->is_select());
                    for (const Pack_punish *pack : menu->allPunishPacks)
                        reportValue("tick", *pack, pack->is_select());
                } else if (auto *game = qobject_cast<GameViewController *>(screen)) {
                    for (const Text *card : game->actualTexts)
                        reportValue("show", *card, card->show_count());
                    for (const Punish *card : game->actualPunisments)
                        reportValue("show", *card, card->show_count());
                }
            }
}

void Autoplay::reportValue(const char *kind, const ManagedObject &object, qint64 value)
{
    // Objects with row ID 0 and deleted ones are skipped.
    if (object.rowId() == 0 || object.isDeleted())
        return;
    const QString key = object.entity().name + u' ' + QString::number(object.rowId());
    const auto it = printed.constFind(key);
    // A value already printed for the same entity name and row ID is not printed again.
    if (it != printed.cend() && *it == value)
        return;
    // A count nobody dealt yet says nothing worth keeping.
    if (it == printed.cend() && qstrcmp(kind, "show") == 0 && value == 0)
        return;
    printed.insert(key, value);
    // A card dealt a third time prints "saved show", its entity name and row ID, and 3.
    printLine(QByteArray("saved ") + kind + ' ' + key.toUtf8() + ' ' + QByteArray::number(value));
}

} // namespace vexlo

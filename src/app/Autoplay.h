#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <random>

namespace vexlo {

class GameViewController;
class ManagedObject;
class MenuViewController;
class NavigationController;
class Window;

// The game playing by itself, for reliability tests of the real program (the hidden option
// --autoplay N). Once the window has painted it takes N actions through the screens' own
// handlers, the ones a tap reaches: on the menu it flips ticks (switching lists as the
// switch does) and presses play; on the game screen it presses the punishment button or
// the card's next button, and after a few cards goes back; a dialog or prompt in front is
// answered first. Then it quits.
//
// It reports on standard output, flushed line by line, so that a test that kills the
// program at any moment knows what the store must hold:
//   "playing"                               the first action is about to run
//   "tick <entity> <row> <0|1>"             a tick is about to be flipped to this value
//   "saved tick <entity> <row> <0|1>"       a pack's tick as the store holds it
//   "saved show <entity> <row> <count>"     a card's show count as the store holds it
// "saved" lines come only when the context has nothing pending, i.e. every save so far
// returned having written its changes; each value is printed once, when it first differs
// from the last line about it.
class Autoplay : public QObject
{
    Q_OBJECT

public:
    Autoplay(Window *window, int actions, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    static constexpr int stepMilliseconds = 5;

private:
    void start();
    void step();
    // A dialog, a presented screen or the rate prompt in front of the screens is answered
    // first, as a player would; false when nothing is in front.
    bool answerWhatIsInFront(NavigationController &navigation);
    // One action on the screen on top; false when that screen is not ready for one yet.
    bool actOnMenu(MenuViewController &menu);
    bool actOnGame(GameViewController &game);
    void report();
    void reportValue(const char *kind, const ManagedObject &object, qint64 value);
    int pick(int count);

    QPointer<Window> window;
    int remaining;
    bool started = false;
    int togglesBeforePlay = 0;
    int dealsBeforeBack = 0;
    std::minstd_rand random;
    // The last value printed per entity and row.
    QHash<QString, qint64> printed;
};

} // namespace vexlo

#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vexlo {

class CardTextView;
class Window;

// A game played in the main window without a player, for measurements and tests of the
// whole program: it presses play on the menu, then presses the next button of each
// statement card once the card has settled, `count` times. As soon as the statement after
// the last press is dealt it prints "played <count> pending <events>" on standard output,
// where <events> is the number of analytics events still in their one-second wait, and
// leaves the game on screen. Packs as the menu has them ticked.
class ScriptedPlay : public QObject
{
    Q_OBJECT

public:
    ScriptedPlay(Window *window, int count, QObject *parent = nullptr);

private:
    void step();
    void finish(const char *message);

    QPointer<Window> window;
    int count = 0;
    int played = 0;
    bool started = false;
    // The card whose next button was pressed last.
    QPointer<CardTextView> pressed;
    QTimer timer;
};

} // namespace vexlo

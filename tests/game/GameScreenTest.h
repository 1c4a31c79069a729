#pragma once

#include "ScreenTest.h"

#include <QEvent>
#include <QPointer>
#include <QStringList>

#include <initializer_list>

namespace vexlo {
class CardStage;
class CardTextView;
class GameViewController;
class NavigationController;
} // namespace vexlo

namespace vexlo::testing {

// A game on screen: statements and punishments in the store, the game's pictures and a
// few English texts in the bundle, configured services (so events reach analytics.jsonl)
// and the game screen pushed onto a navigation stack in a window.
class GameScreenTest : public ScreenTest
{
protected:
    struct Card
    {
        qint32 id;
        qint32 pack;
        qint32 levelOrCategory = 1;
        QString text = {};
        qint32 showCount = 0;
    };

    void SetUp() override;

    // Analytics into analytics.jsonl; the notification question answered "Allow" at once.
    void configureServices();
    int notificationQuestions = 0;

    void addTexts(std::initializer_list<Card> cards);
    void addPunishments(std::initializer_list<Card> cards);

    // Pushes a new game screen with the chosen packs over a plain root screen.
    GameViewController *startGame(const QList<qint32> &textPacks, const QList<qint32> &punishPacks);

    // The names of the events handed to analytics so far, oldest first.
    QStringList events();
    // Advances the clock in frames, keeping the largest number of cards seen on screen.
    void play(double seconds);
    int mostCardsSeen = 0;

    // Touches as the user makes them: they reach the card stage on top of the screen.
    void tap(QWidget *widget);
    void tapAt(const QPoint &pointInGame);
    // The second click of a double click: the press comes again as a double click.
    void secondClickAt(const QPoint &pointInGame);
    // Where the user sees the widget's centre, through the tilt of its card.
    QPoint pointOn(QWidget *widget) const;
    // Whether the widget of a card, as it is shown now, lies under that point of the game.
    bool shows(QWidget *widget, const QPoint &pointInGame) const;
    void swipe(double dx);

    CardTextView *currentCard() const;
    QString currentText() const;

    GameViewController *game = nullptr;
    NavigationController *navigation = nullptr;

private:
    void sendMouse(QEvent::Type type, const QPoint &pointInGame, Qt::MouseButtons buttons);
};

} // namespace vexlo::testing

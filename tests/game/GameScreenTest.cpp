/*
 * Builds the fixture for game-screen tests: SetUp writes an English translation and a deployment
 * file into the bundle, selects the EN translation and configures services; tests then fill the
 * store with addTexts and addPunishments, push a game with startGame and drive it through the test
 * clock and synthetic mouse events. Every touch goes through sendMouse into the card stage's
 * viewport, given in game coordinates, while pointOn and shows convert between game coordinates
 * and a widget inside a tilted card through the card's graphics proxy and the scene. play steps
 * the clock in 1/120 s frames and records the largest card count, and events advances the clock
 * past the delivery delay before reading the log. startGame must run before any touch or card
 * helper, since they all read game.
 */
#include "GameScreenTest.h"

#include "content/CoreDataManager.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "game/CardStage.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameViewController.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>

namespace vexlo::testing {
namespace {

// Gives English values to the translation keys the screen reads, so tests can compare titles, such
// as the alert title, against these words.
const QByteArray translations = R"({"translateArray": {
    "onward": "Next", "punish": "Punishment", "onLeft": "On your left", "onRight": "On your right",
    "attention": "Attention"}})";

// A well-formed store page link and no store schemes; the share tests expect this link to reach
// the share sheet.
const QByteArray deployment = R"({"appStorePageLink": "https://example.com/vexlo", "storeSchemes": []})";

} // namespace

void GameScreenTest::SetUp()
{
    // The base fixture's setup runs before any bundle file is written or any default is set.
    ScreenTest::SetUp();
    useGamePictures();
    putBundleFile(QStringLiteral("translations/TranslateEN.json"), translations);
    putBundleFile(QStringLiteral("deployment.json"), deployment);
    // The translation is chosen before services are configured and before any game is built.
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    configureServices();
}

void GameScreenTest::configureServices()
{
    ServicesClient::shared().configure();
    // The system's notification question is answered at once, without a dialog.
    NotificationAuthorization::shared().setPrompt([this](std::function<void(std::optional<bool>)> answer) {
        // Counts every question, so a test can check how often the screen asks; the answer is
        // given synchronously as allowed.
        ++notificationQuestions;
        answer(true);
    });
}

void GameScreenTest::addTexts(std::initializer_list<Card> cards)
{
    // Each card becomes a new Text row; an empty text becomes "statement <id>", the prefix tests
    // use to tell statements from punishments.
    for (const Card &c : cards) {
        Text *t = Text::create();
        t->setText_id(c.id);
        t->setPack_id(c.pack);
        t->setLocale(QStringLiteral("en"));
        t->setLevel(c.levelOrCategory);
        t->setText(c.text.isEmpty() ? QStringLiteral("statement %1").arg(c.id) : c.text);
        t->setShow_count(c.showCount);
    }
    // One save after all rows; a failed ASSERT here returns only from this helper, leaving the
    // fatal failure recorded for the test.
    ASSERT_TRUE(CoreDataManager::shared().saveContext());
}

void GameScreenTest::addPunishments(std::initializer_list<Card> cards)
{
    for (const Card &c : cards) {
        Punish *p = Punish::create();
        p->setPunish_id(c.id);
        p->setPack_id(c.pack);
        p->setLocale(QStringLiteral("en"));
        p->setCategory_id(c.levelOrCategory);
        // An empty text becomes "punishment <id>", matched by prefix in the tests.
        p->setText(c.text.isEmpty() ? QStringLiteral("punishment %1").arg(c.id) : c.text);
        p->setShow_count(c.showCount);
    }
    ASSERT_TRUE(CoreDataManager::shared().saveContext());
}

GameViewController *GameScreenTest::startGame(const QList<qint32> &textPacks, const QList<qint32> &punishPacks)
{
    // A plain root screen under the game, so popping the game leaves a screen behind and stack
    // sizes can be checked.
    navigation = new NavigationController(new ViewController());
    showInWindow(navigation);
    game = new GameViewController();
    // Packs are set before the push; the tests expect the decks to be built by the time the push
    // returns.
    game->selectedTextPacksId = textPacks;
    game->selectedPunishPacksId = punishPacks;
    navigation->pushViewController(game, false);
    return game;
}

QStringList GameScreenTest::events()
{
    // Events reach the client a second after they are logged.
    clock().advance(1.1);
    return loggedNames();
}

void GameScreenTest::play(double seconds)
{
    // Steps of 1/120 s, the last one shortened so the total is exact: play(0.36) makes 43 full
    // steps (about 0.3583 s) and a final step of about 0.0017 s.
    const double frame = 1.0 / 120.0;
    // The 1e-9 slack stops rounding error in t from adding a near-zero extra step.
    for (double t = 0.0; t < seconds - 1e-9; t += frame) {
        clock().advance(std::min(frame, seconds - t));
        // Sampled after every step, so a third card present for a single frame still raises
        // mostCardsSeen.
        if (game)
            mostCardsSeen = std::max(mostCardsSeen, int(game->cardViews().size()));
    }
}

void GameScreenTest::sendMouse(QEvent::Type type, const QPoint &pointInGame, Qt::MouseButtons buttons)
{
    // Touches enter at the card stage's viewport, which lies over the whole screen, so they take
    // the same route as a user's.
    QWidget *viewport = game->cardStage()->viewport();
    const QPoint local = viewport->mapFrom(game, pointInGame);
    // The event's own button is always the left one; buttons gives the state after the event,
    // hence NoButton on release.
    QMouseEvent event(type, local, viewport->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void GameScreenTest::tapAt(const QPoint &pointInGame)
{
    sendMouse(QEvent::MouseButtonPress, pointInGame, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, pointInGame, Qt::NoButton);
}

void GameScreenTest::secondClickAt(const QPoint &pointInGame)
{
    sendMouse(QEvent::MouseButtonPress, pointInGame, Qt::LeftButton);
    // A press, then the double-click event, then the release: the sequence a second quick click
    // delivers.
    sendMouse(QEvent::MouseButtonDblClick, pointInGame, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, pointInGame, Qt::NoButton);
}

namespace {

// Walks up from the widget itself to the nearest CardTextView; a card that has no graphics proxy,
// not yet placed in the scene, counts as none.
CardTextView *cardOf(QWidget *widget)
{
    CardTextView *owner = nullptr;
    for (QWidget *w = widget; w && !owner; w = w->parentWidget())
        owner = qobject_cast<CardTextView *>(w);
    return owner && owner->graphicsProxyWidget() ? owner : nullptr;
}

} // namespace

QPoint GameScreenTest::pointOn(QWidget *widget) const
{
    CardTextView *owner = cardOf(widget);
    // A widget outside any card is mapped straight to game coordinates, with no tilt.
    if (!owner)
        return widget->mapTo(game, widget->rect().center());
    // Card coordinates pass through the proxy's transform into the scene, which applies the card's
    // rotation and position, then through the stage's view and viewport back to game coordinates.
    const QPointF inCard = widget->mapTo(owner, QPointF(widget->rect().center()));
    const QPointF inScene = owner->graphicsProxyWidget()->mapToScene(inCard);
    return game->cardStage()->viewport()->mapTo(game, game->cardStage()->mapFromScene(inScene));
}

bool GameScreenTest::shows(QWidget *widget, const QPoint &pointInGame) const
{
    CardTextView *owner = cardOf(widget);
    // Only widgets inside a placed card can be tested; any other gives false.
    if (!owner)
        return false;
    CardStage *stage = game->cardStage();
    // The reverse path of pointOn: game point to viewport, to scene, then through the inverse of
    // the proxy's transform into card coordinates.
    const QPointF inScene = stage->mapToScene(stage->viewport()->mapFrom(game, pointInGame));
    const QPointF inCard = owner->graphicsProxyWidget()->mapFromScene(inScene);
    // The point is tested against the widget's own rectangle, so a card that is tilted or moving
    // is judged as it is drawn at this moment.
    return QRectF(widget->rect()).contains(widget->mapFrom(owner, inCard));
}

void GameScreenTest::tap(QWidget *widget)
{
    tapAt(pointOn(widget));
}

void GameScreenTest::swipe(double dx)
{
    // Starts at the centre of the game and drifts 6 px down, with one move halfway, so the drag is
    // mostly horizontal.
    const QPoint from(game->width() / 2, game->height() / 2);
    const QPoint to = from + QPoint(int(dx), 6);
    sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

CardTextView *GameScreenTest::currentCard() const
{
    const QList<CardTextView *> cards = game->cardViews();
    // Searches from the end of cardViews and takes the last card that is not dismissing, so a
    // leaving card is skipped; nullptr means only leaving cards, or none, remain.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it)
        if (!(*it)->isDismissing())
            return *it;
    return nullptr;
}

QString GameScreenTest::currentText() const
{
    CardTextView *card = currentCard();
    // Empty string when no card is current.
    return card ? card->titleLabel->text() : QString();
}

} // namespace vexlo::testing

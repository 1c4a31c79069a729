/*
 * Exercises the game screen end to end through the GameScreenTest fixture: each test fills the
 * store, starts a game, steps the test clock while sending taps, swipes and keys, then checks the
 * cards on the stage, statement show counts, stored defaults, presented screens and the analytics
 * event log. Deals are timed by the clock, so tests play fixed intervals, such as 0.4 s for a card
 * to come to rest and 0.7 s for a whole deal, before reading the current card.
 * GameViewControllerTest adds helpers for plain decks, keys, counting shown statements and the
 * resting card position, and GameScreenDeviceTest repeats layout checks for several device models.
 */
#include "GameScreenTest.h"
#include "content/CoreDataManager.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Device.h"
#include "core/NotificationCenter.h"
#include "game/CardStage.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameViewController.h"
#include "prompts/CommonData.h"
#include "prompts/RateAppView.h"
#include "screens/AlertController.h"
#include "screens/Camera.h"
#include "screens/ImagePickerController.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/ShareSheetController.h"
#include "screens/Storyboard.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "views/Button.h"
#include "views/ShadowEffect.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <string>

namespace vexlo::testing {
namespace {

class GameViewControllerTest : public GameScreenTest
{
protected:
    // Statements 1 to `count` in pack 10, all of level 1.
    void addPlainTexts(int count)
    {
        // Each id is added through its own call, so each gets its own save.
        for (int id = 1; id <= count; ++id)
            addTexts({{id, 10}});
    }

    void setDeployment(const QByteArray &json)
    {
        // Services are configured again so the new file is read; SetUp configured them with the
        // earlier deployment file.
        putBundleFile(QStringLiteral("deployment.json"), json);
        configureServices();
    }

    void pressKey(int key, bool autoRepeat = false, quint64 timestamp = 0)
    {
        // autoRepeat marks a system repeat; the timestamp lets a test send a release and a press
        // at the same instant, as AHeldArrowKeyDealsOneCard does.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        press.setTimestamp(timestamp);
        QApplication::sendEvent(game, &press);
    }

    void releaseKey(int key, quint64 timestamp)
    {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        release.setTimestamp(timestamp);
        QApplication::sendEvent(game, &release);
    }

    static qint64 statementsCounted(const std::vector<Text *> &deck)
    {
        // Sum of show_count over the deck; each deal adds one, so the difference between two
        // readings counts deals. Taking the deck as an argument lets a test read a copy after the
        // screen has gone.
        qint64 shown = 0;
        for (const Text *t : deck)
            shown += t->show_count();
        return shown;
    }
    qint64 statementsCounted() const { return statementsCounted(game->actualTexts); }

    qint64 countOf(const QString &event) { return events().count(event); }

    QPointF restingCenter() const
    {
        // The resting position: centred across the screen, the card's top one gap below the bar; a
        // bar of 116, a gap of 30 and a card 300 high give a centre y of 296.
        return {screenWidth() / 2.0,
                GameViewController::barHeight() + GameViewController::cardGap() + currentCard()->height() / 2.0};
    }
};

TEST_F(GameViewControllerTest, AWholeGamePlaysOut)
{
    addPlainTexts(4);
    // Levels 3 and 4 are the adult statements, dealt only while the 18+ switch is on.
    addTexts({{21, 10, 3, QStringLiteral("adult 21")}, {22, 10, 4, QStringLiteral("adult 22")}});
    addPunishments({{101, 15}, {102, 15}, {103, 15}});
    startGame({10}, {15});

    // The first statement comes in from the right at the first appearance; the screen
    // ignores touches meanwhile, so a swipe does nothing.
    ASSERT_EQ(game->cardViews().size(), 1);
    // Before any time passes the card is still beyond the right edge of the screen.
    EXPECT_GT(currentCard()->center().x(), screenWidth());
    EXPECT_FALSE(game->isUserInteractionEnabled());
    const QString first = currentText();
    EXPECT_TRUE(first.startsWith(QStringLiteral("statement")));
    swipe(-150);
    play(0.35);
    ASSERT_EQ(game->cardViews().size(), 1);
    EXPECT_EQ(currentText(), first);
    EXPECT_TRUE(game->isUserInteractionEnabled());
    EXPECT_EQ(currentCard()->center(), restingCenter());
    const double tilt = currentCard()->rotation();
    // The resting tilt is a whole number of degrees between -6 and 6, and never 0.
    EXPECT_TRUE(tilt >= -6 && tilt <= 6 && tilt != 0 && tilt == std::round(tilt)) << tilt;

    // The card's own next button counts the statement; the next one follows after a pause.
    tap(currentCard()->nextButton);
    // 0.3 s after the tap the old card is leaving and the next not yet dealt, so currentCard skips
    // the leaving card and finds nothing.
    play(0.3);
    EXPECT_EQ(currentCard(), nullptr); // the first card is leaving, nothing entered yet
    play(0.4);
    const QString second = currentText();
    EXPECT_NE(second, first);
    // Only the card's next button logs this event; the swipes below leave the count at 1.
    EXPECT_EQ(countOf(QStringLiteral("nextTaskIOSAppEvent")), 1);

    // A swipe deals without counting.
    swipe(-150);
    play(0.7);
    const QString third = currentText();
    EXPECT_NE(third, second);
    EXPECT_EQ(countOf(QStringLiteral("nextTaskIOSAppEvent")), 1);
    // The share text follows the last statement dealt.
    EXPECT_EQ(game->currentTextForShare, third);

    // A punishment rises from below, untilted; its next button brings a new statement.
    tap(game->punishButton);
    ASSERT_NE(currentCard(), nullptr);
    EXPECT_GT(currentCard()->center().y(), screenHeight());
    EXPECT_EQ(currentCard()->rotation(), 0.0);
    play(0.35);
    EXPECT_TRUE(currentText().startsWith(QStringLiteral("punishment")));
    EXPECT_EQ(currentCard()->center(), restingCenter());
    // A punishment on screen does not replace the share text.
    EXPECT_EQ(game->currentTextForShare, third);
    tap(currentCard()->nextButton);
    play(0.7);
    EXPECT_TRUE(currentText().startsWith(QStringLiteral("statement")));
    EXPECT_NE(currentText(), third);
    // The punishment's next button does not log the event either.
    EXPECT_EQ(countOf(QStringLiteral("nextTaskIOSAppEvent")), 1);

    // 18+ on: the adult statements, never shown before, come first.
    tap(game->sexTextsButton);
    EXPECT_TRUE(Defaults::isSexContentEnabled());
    // A swipe to the right deals just as one to the left.
    swipe(150);
    play(0.7);
    EXPECT_TRUE(currentText().startsWith(QStringLiteral("adult"))) << currentText().toStdString();
    // 18+ off again: a dozen deals without one.
    tap(game->sexTextsButton);
    for (int i = 0; i < 12; ++i) {
        // Directions alternate, so both deal under the filter.
        swipe(i % 2 ? 150 : -150);
        play(0.7);
        EXPECT_TRUE(currentText().startsWith(QStringLiteral("statement"))) << currentText().toStdString();
    }
    // Over the whole game the stage never held more than the leaving and the entering card.
    EXPECT_LE(mostCardsSeen, 2);
    const QStringList logged = events();
    EXPECT_EQ(logged.count(QStringLiteral("punishmentIOSAppEvent")), 1);
    // The switch was tapped on and off, so two clicks are logged.
    EXPECT_EQ(logged.count(QStringLiteral("18_clicked")), 2);
}

TEST_F(GameViewControllerTest, RatePromptComesOverTheCardThatFollowsTheFifteenthCountedStatement)
{
    // Thirty statements, so the fifteen counted deals and the swipes between them never run the
    // deck dry.
    addPlainTexts(30);
    addPunishments({{101, 15}});
    startGame({10}, {15});
    play(0.4);
    const auto promptUp = [] { return !CommonData::shared().rateView.isNull(); };
    for (int played = 1; played <= 15; ++played) {
        // Swipes and punishments in between count for nothing.
        if (played % 4 == 0) {
            swipe(-150);
            play(0.7);
            tap(game->punishButton);
            play(0.4);
            tap(currentCard()->nextButton);
            play(0.7);
        }
        tap(currentCard()->nextButton);
        // 0.69 s after the tap the next card is still entering; 0.02 s later it has arrived, and
        // only after the fifteenth counted tap is the prompt up then.
        play(0.69);
        ASSERT_NE(currentCard(), nullptr);
        EXPECT_FALSE(promptUp()) << played; // the next card is still entering
        play(0.02);
        EXPECT_EQ(promptUp(), played == 15) << played;
    }
    // The session count and the stored total both reach exactly 15.
    EXPECT_EQ(CommonData::shared().countTaskPlayPerSession, 15);
    EXPECT_EQ(Defaults::countTaskPlay(), 15);
    // Laid over the root screen, above the game.
    ASSERT_TRUE(promptUp());
    // The prompt's parent is the navigation controller, not the game screen.
    EXPECT_EQ(CommonData::shared().rateView->parentWidget(), navigation);
    // The keys do not deal beneath the prompt either.
    CardTextView *under = currentCard();
    // A right arrow would deal on a free screen; with the prompt up the same card stays.
    pressKey(Qt::Key_Right);
    play(0.8);
    EXPECT_EQ(currentCard(), under);
}

TEST_F(GameViewControllerTest, FirstAppearanceAsksForNotificationsOnceAndANewGameStartsANewSession)
{
    addPlainTexts(3);
    // Other apps is registered as a plain screen so openOtherApps has something to push.
    mainStoryboard().registerViewController(QStringLiteral("otherAppsViewController"),
                                            [] { return new ViewController(); });
    startGame({10}, {});
    play(0.4);
    EXPECT_EQ(notificationQuestions, 1);
    EXPECT_TRUE(NotificationAuthorization::shared().isRegisteredForRemoteNotifications());
    tap(currentCard()->nextButton);
    play(0.7);
    EXPECT_EQ(CommonData::shared().countTaskPlayPerSession, 1);
    // Going to other apps and back shows the game again without a second question or a reset of
    // the session count.
    game->openOtherApps();
    settle();
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(notificationQuestions, 1);
    EXPECT_EQ(CommonData::shared().countTaskPlayPerSession, 1);

    // The game is popped and a new one started: the session count starts again at 0 while the
    // stored total keeps the earlier 1.
    navigation->popViewController(false);
    startGame({10}, {});
    EXPECT_EQ(CommonData::shared().countTaskPlayPerSession, 0);
    EXPECT_EQ(Defaults::countTaskPlay(), 1);
}

TEST_F(GameViewControllerTest, CardIsPaintedOnceTiltedAndAgainOnlyWhenItChanges)
{
    addPlainTexts(2);
    startGame({10}, {});
    CardStage *stage = game->cardStage();
    const int prepared = stage->cardRenderCount(); // painted when dealt, before it moves
    play(0.4);
    CardTextView *card = currentCard();
    const QImage shot = snapshot(game);
    // Coming to rest and being drawn in a snapshot do not paint the card again.
    EXPECT_EQ(stage->cardRenderCount(), prepared);
    // What the user sees where the card's parts are, through the tilt.
    const auto seen = [&](const QImage &image, const QPointF &inCard) {
        const QPointF onScreen = card->graphicsProxyWidget()->mapToScene(inCard);
        // Scene coordinates are scaled by the image's pixel ratio to pick the pixel the user sees.
        return image.pixelColor((onScreen * image.devicePixelRatio()).toPoint());
    };
    EXPECT_EQ(seen(shot, QPointF(14, 14)), QColor(Qt::white)); // inside the rounded corner
    // Outside it, in the square around it, only the light shadow: no grey window background.
    EXPECT_GT(seen(shot, QPointF(1.5, 1.5)).lightness(), 245) << seen(shot, QPointF(1.5, 1.5)).name().toStdString();
    const QColor button = seen(shot, card->nextButton->mapTo(card, QPointF(card->nextButton->rect().center())));
    // The next button shows turquoise, within 8 degrees of hue.
    EXPECT_LT(std::abs(button.hue() - turquoiseColor().hue()), 8) << button.name().toStdString();

    // Holding the next button down shows in the picture.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(card->nextButton->rect().center()),
                      card->nextButton->mapToGlobal(QPointF(card->nextButton->rect().center())), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the button rather than through the stage, so only the change of its pressed
    // look is at stake.
    QApplication::sendEvent(card->nextButton, &press);
    EXPECT_TRUE(card->nextButton->isDown());
    snapshot(game);
    // One more paint, for the button's changed state.
    EXPECT_EQ(stage->cardRenderCount(), prepared + 1);

    // Rendered at two pixels a point (as the README's pictures are), the card is painted
    // again for that picture while the screen is drawn, its button included.
    QImage sharp(game->size() * 2, QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(2);
    sharp.fill(Qt::white);
    // The whole window is rendered into the two-pixel image, so the card is painted at that scale
    // during this render.
    game->window()->render(&sharp);
    const QColor sharpButton = seen(sharp, card->nextButton->mapTo(card, QPointF(card->nextButton->rect().center())));
    EXPECT_LT(std::abs(sharpButton.hue() - turquoiseColor().hue()), 8) << sharpButton.name().toStdString();
}

// The card of the next deal is made, tilted and painted without its text and picture, once
// the card on screen has come to rest; the deal then picks, counts and fills it, and it looks
// exactly like a card made whole at the deal.
TEST_F(GameViewControllerTest, TheNextCardIsMadeWhileNothingMovesAndLooksLikeOneMadeAtTheDeal)
{
    // Top-level CardTextViews without a proxy: cards made ahead that no deal has placed on the
    // stage yet.
    const auto spareCards = [] {
        QList<CardTextView *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *card = qobject_cast<CardTextView *>(widget);
                card && !card->graphicsProxyWidget())
                found.append(card);
        return found;
    };
    addTexts(
        {{1, 10, 1, QStringLiteral("The same words on every card, long enough for two lines")}});
    // Both tilted by 3 degrees: the first card's tilt is drawn at its deal, the next one's
    // when it is made, once the first has come to rest.
    random().script({9, 9});
    startGame({10}, {});
    EXPECT_TRUE(spareCards().isEmpty()); // the first card is made at the first deal
    play(0.4);
    ASSERT_NE(currentCard(), nullptr);
    ASSERT_EQ(currentCard()->rotation(), 3);
    const QImage madeAtTheDeal = snapshot(game);
    const QList<CardTextView *> spare = spareCards();
    ASSERT_EQ(spare.size(), 1);
    // Held in a QPointer so the test can see below whether the card was deleted.
    QPointer<CardTextView> madeAhead(spare.first());
    EXPECT_TRUE(madeAhead->titleLabel->text().isEmpty());

    swipe(-150);
    // 0.36 s after the swipe the card made ahead is on stage and the count has gone from 1 to 2:
    // it was picked and counted at the deal.
    play(0.36);
    EXPECT_EQ(currentCard(), madeAhead.data());
    EXPECT_EQ(statementsCounted(), 2);
    play(0.4);
    ASSERT_EQ(currentCard()->rotation(), 3);
    EXPECT_EQ(currentText(),
              QStringLiteral("The same words on every card, long enough for two lines"));
    // The picture matches, pixel for pixel, the one of the first card, which was made whole at its
    // deal.
    EXPECT_EQ(snapshot(game), madeAtTheDeal);

    // A card made ahead that no deal takes goes with the screen.
    ASSERT_EQ(spareCards().size(), 1);
    // The second card's rest has made a new spare, which popping the screen deletes.
    madeAhead = spareCards().first();
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(madeAhead.isNull());
}

TEST_F(GameViewControllerTest, TheEighteenPlusSwitchTurnedOnAfterTheNextCardWasMadeCountsAtTheDeal)
{
    addTexts({{1, 10, 1, QStringLiteral("plain")}, {2, 10, 3, QStringLiteral("adult")}});
    startGame({10}, {});
    play(0.4); // the plain statement rests on screen; the next card is made, empty
    ASSERT_EQ(currentText(), QStringLiteral("plain"));
    // The switch is turned on after the next card was made empty; the pick happens at the deal, so
    // the adult statement still comes.
    game->sexTextsButtonPress();
    swipe(-150);
    play(0.8);
    EXPECT_EQ(currentText(), QStringLiteral("adult"));
    EXPECT_EQ(statementsCounted(), 2);
}

TEST_F(GameViewControllerTest, TiltIsAWholeNumberOfDegreesNeverZero)
{
    addTexts({{1, 10}});
    struct TiltCase
    {
        std::initializer_list<std::uint32_t> draws;
        double tilt;
    };
    // In these cases each tilt is the draw minus 6, and draws of 6 are passed over: {6, 6, 8} ends
    // at 8 and gives 2.
    const TiltCase cases[] = {{{0}, -6}, {{12}, 6}, {{5}, -1}, {{7}, 1}, {{6, 6, 8}, 2}};
    startGame({10}, {});
    // Each card's tilt is drawn when it is made, while the card before it rests.
    random().script(cases[0].draws);
    play(0.4);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        swipe(-150);
        play(0.36);
        ASSERT_NE(currentCard(), nullptr);
        EXPECT_EQ(currentCard()->rotation(), cases[i].tilt);
        if (i + 1 < std::size(cases))
            random().script(cases[i + 1].draws);
        play(0.4);
    }
}

TEST_F(GameViewControllerTest, TwoSwipesWithinThePauseDealTwoCardsAndNeverShowMoreThanTwo)
{
    addPlainTexts(6);
    startGame({10}, {});
    play(0.4);
    swipe(-150);
    play(0.1);
    swipe(-150); // accepted: no card is entering during the pause
    play(1.0);
    // Three statements counted: the first card and one for each swipe.
    qint64 shown = 0;
    for (Text *t : game->actualTexts)
        shown += t->show_count();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(game->cardViews().size(), 1);
    EXPECT_LE(mostCardsSeen, 2);
    EXPECT_TRUE(game->isUserInteractionEnabled());
}

TEST_F(GameViewControllerTest, ACardWhoseNextWasPressedTakesNoSecondTap)
{
    addPlainTexts(8);
    addPunishments({{101, 15}});
    // The second tap lands where the first did: at once (the card has not begun to leave), or
    // as a quick second click 90 ms later, while the leaving card still covers that point.
    const struct
    {
        const char *name;
        double gap;
        bool doubleClick;
    } cases[] = {{"second tap at once", 0.0, false},
                 {"second tap 90 ms later", 0.09, false},
                 {"double click", 0.09, true}};
    for (const bool punishment : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (punishment ? " on a punishment" : " on a statement"));
            startGame({10}, {15});
            play(0.4);
            // In the punishment case the taps land on a punishment card's next button.
            if (punishment) {
                tap(game->punishButton);
                play(0.4);
            }
            CardTextView *card = currentCard();
            ASSERT_NE(card, nullptr);
            // Reset so only the cards of this case are counted.
            mostCardsSeen = 0;
            const qint64 shown = statementsCounted();
            const qint64 counted = Defaults::countTaskPlay();
            const qint64 nexts = countOf(QStringLiteral("nextTaskIOSAppEvent"));
            const QPoint onNext = pointOn(card->nextButton);
            tapAt(onNext);
            play(c.gap);
            // The second tap is only a real repeat if the card still covers the point it lands on.
            ASSERT_TRUE(shows(card->nextButton, onNext)) << "the card still lies under the second tap";
            if (c.doubleClick)
                secondClickAt(onNext);
            else
                tapAt(onNext);
            play(1.0);
            // Two taps, exactly one deal.
            EXPECT_EQ(statementsCounted(), shown + 1) << "one deal";
            EXPECT_EQ(game->cardViews().size(), 1);
            EXPECT_LE(mostCardsSeen, 2);
            // A statement's next button counts once in the stored total, the session and the log;
            // a punishment's counts nowhere. The session count starts at 0 because each case
            // starts a new game.
            EXPECT_EQ(Defaults::countTaskPlay(), counted + (punishment ? 0 : 1));
            EXPECT_EQ(CommonData::shared().countTaskPlayPerSession, punishment ? 0 : 1);
            EXPECT_EQ(countOf(QStringLiteral("nextTaskIOSAppEvent")), nexts + (punishment ? 0 : 1));
            EXPECT_TRUE(game->isUserInteractionEnabled());
        }
    }
}

TEST_F(GameViewControllerTest, PicksInQuickSuccessionNeverLayMoreThanTwoCards)
{
    addPlainTexts(8);
    const struct
    {
        const char *name;
        double pause; // between the three swipes
    } cases[] = {{"three swipes within the pause", 0.1}, {"three swipes at once", 0.0}};
    for (const auto &c : cases) {
        startGame({10}, {});
        play(0.4);
        const qint64 before = statementsCounted();
        mostCardsSeen = 0;
        for (int i = 0; i < 3; ++i) {
            swipe(-150);
            play(c.pause);
        }
        play(1.5);
        // Every swipe dealt its card, and the stage never held more than the leaving card
        // and the entering one.
        EXPECT_EQ(statementsCounted(), before + 3) << c.name;
        EXPECT_LE(mostCardsSeen, 2) << c.name;
        EXPECT_EQ(game->cardViews().size(), 1) << c.name;
        EXPECT_TRUE(game->isUserInteractionEnabled()) << c.name;
    }
}

TEST_F(GameViewControllerTest, AHeldArrowKeyDealsOneCard)
{
    addPlainTexts(20);
    // The system repeats the key while it stays down; on X11 a repeat may also come as a
    // release and a new press at one instant, without the repeat flag.
    for (const bool flagged : {true, false}) {
        SCOPED_TRACE(flagged ? "flagged repeats" : "repeats as a release and a press");
        startGame({10}, {});
        play(0.4);
        const qint64 before = statementsCounted();
        // Timestamps in milliseconds: a repeat every 40 ms, 30 of them over 1.2 s.
        quint64 now = 5000;
        pressKey(Qt::Key_Right, false, now);
        for (int repeat = 0; repeat < 30; ++repeat) {
            play(0.04);
            now += 40;
            // Without the flag, each repeat arrives as a release and a press with the same
            // timestamp.
            if (!flagged)
                releaseKey(Qt::Key_Right, now);
            pressKey(Qt::Key_Right, flagged, now);
        }
        play(1.0);
        EXPECT_EQ(statementsCounted(), before + 1);
        EXPECT_EQ(game->cardViews().size(), 1);
        // Let go and pressed again, it deals again.
        releaseKey(Qt::Key_Right, now + 10);
        pressKey(Qt::Key_Right, false, now + 150);
        play(1.0);
        EXPECT_EQ(statementsCounted(), before + 2);
    }
}

TEST_F(GameViewControllerTest, NoCardIsDealtOnceTheBackButtonHasBeenPressed)
{
    addPlainTexts(4);
    const struct
    {
        const char *name;
        std::function<void()> deal; // a pick 0.35 s later
    } cases[] = {{"next button", [this] { tap(currentCard()->nextButton); }}, {"swipe", [this] { swipe(-150); }}};
    for (const auto &c : cases) {
        startGame({10}, {});
        play(0.4);
        // A copy of the deck's pointers, still read after the screen has gone.
        const std::vector<Text *> deck = game->actualTexts;
        const qint64 before = statementsCounted(deck);
        c.deal();
        play(0.1);
        // Back is pressed 0.1 s after the gesture, before the pick is due.
        game->backButtonPress();
        play(1.0);
        // The screen left while the pick was due: no statement was counted unseen.
        EXPECT_EQ(statementsCounted(deck), before) << c.name;
    }
}

TEST_F(GameViewControllerTest, PunishmentButtonIsInertUntilItsDeckExists)
{
    addPlainTexts(3);
    addPunishments({{101, 15}});
    startGame({10}, {15});
    // Built, but the button wakes up only on the main queue after the build.
    EXPECT_EQ(game->actualPunisments.size(), 1u);
    EXPECT_TRUE(game->punishButton->testAttribute(Qt::WA_TransparentForMouseEvents));
    play(0.4);
    EXPECT_FALSE(game->punishButton->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A game whose punishment packs hold nothing: the button never wakes up.
    navigation->popViewController(false);
    // Pack 16 holds no punishments, so this game's punishment deck stays empty.
    startGame({10}, {16});
    play(0.4);
    EXPECT_TRUE(game->punishButton->testAttribute(Qt::WA_TransparentForMouseEvents));
    CardTextView *before = currentCard();
    tap(game->punishButton);
    play(0.4);
    EXPECT_EQ(currentCard(), before);
    EXPECT_EQ(countOf(QStringLiteral("Punishment_clicked")), 0);
}

TEST_F(GameViewControllerTest, SwitchesAreStoredColouredAndLeaveTheCardAlone)
{
    addPlainTexts(3);
    startGame({10}, {});
    play(0.4);
    CardTextView *card = currentCard();
    struct SwitchCase
    {
        Button *button;
        // The stored getter of this switch in Defaults.
        bool (*stored)();
        const char *onHex;
        const char *event;
        const char *clicked;
    };
    const SwitchCase cases[] = {
        {game->sexTextsButton, &Defaults::isSexContentEnabled, "FA3956", "adultIOSAppEvent", "18_clicked"},
        {game->alcoholTextsButton, &Defaults::isAlcoholContentEnabled, "FAD151", "drunkIOSAppEvent", "Alko_clicked"},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_FALSE(c.stored());
        // Both switches start off in the grey colour.
        EXPECT_EQ(c.button->backgroundColor(), colorFromHex(QStringLiteral("DFDFDF")));
        tap(c.button);
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(c.button->backgroundColor(), colorFromHex(QString::fromLatin1(c.onHex)));
        auto *shadow = qobject_cast<ShadowEffect *>(c.button->graphicsEffect());
        ASSERT_NE(shadow, nullptr);
        // The shadow takes the switch's on colour too.
        EXPECT_EQ(shadow->color(), colorFromHex(QString::fromLatin1(c.onHex)));
        tap(c.button);
        EXPECT_FALSE(c.stored());
        EXPECT_EQ(c.button->backgroundColor(), colorFromHex(QStringLiteral("DFDFDF")));
        const QStringList logged = events();
        EXPECT_EQ(logged.count(QString::fromLatin1(c.event)), 2);
        // Each switch event is logged directly before its click event.
        EXPECT_EQ(logged.indexOf(QString::fromLatin1(c.event)) + 1, logged.indexOf(QString::fromLatin1(c.clicked)));
    }
    // Neither switch changed the card on stage or dealt a new one.
    EXPECT_EQ(currentCard(), card);
    EXPECT_EQ(game->cardViews().size(), 1);

    // A stored switch shows at the next game.
    Defaults::setIsAlcoholContentEnabled(true);
    navigation->popViewController(false);
    startGame({10}, {});
    EXPECT_EQ(game->alcoholTextsButton->backgroundColor(), colorFromHex(QStringLiteral("FAD151")));
}

TEST_F(GameViewControllerTest, ShareSendsTheLastStatementAndTheStoreLink)
{
    addPlainTexts(2);
    startGame({10}, {});
    play(0.4);
    tap(game->shareButton);
    auto *sheet = qobject_cast<ShareSheetController *>(navigation->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(), game->currentTextForShare);
    EXPECT_EQ(sheet->text(), currentText());
    EXPECT_EQ(sheet->link(), QUrl(QStringLiteral("https://example.com/vexlo")));
    const QStringList logged = events();
    // The share event is followed directly by its click event.
    EXPECT_EQ(logged.mid(logged.indexOf(QStringLiteral("shareIOSAppEvent")), 2),
              (QStringList{QStringLiteral("shareIOSAppEvent"), QStringLiteral("Share_clicked")}));
}

TEST_F(GameViewControllerTest, SharingBeforeAnyStatementSendsAnEmptyTextAndABadLinkSendsNothing)
{
    startGame({10}, {}); // no statements at all
    play(0.4);
    // With no statements at all, an alert comes up first.
    ASSERT_NE(qobject_cast<AlertController *>(navigation->presentedViewController()), nullptr);
    navigation->dismiss(false);
    settle();
    game->shareButtonPress();
    auto *sheet = qobject_cast<ShareSheetController *>(navigation->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // The share text is empty while no statement has been dealt.
    EXPECT_TRUE(sheet->text().isEmpty());
    EXPECT_EQ(sheet->link(), QUrl(QStringLiteral("https://example.com/vexlo")));
    navigation->popViewController(false);
    settle();

    // Each bad link leaves no sheet up, yet the click is still logged.
    for (const char *bad : {R"({"appStorePageLink": ""})", R"({"appStorePageLink": "not a link"})",
                            R"({"appStorePageLink": "https://exa mple.com"})"}) {
        SCOPED_TRACE(bad);
        setDeployment(QByteArray(bad));
        startGame({10}, {});
        play(0.4);
        if (navigation->presentedViewController())
            navigation->dismiss(false); // the missing-cards alert
        settle();
        const qint64 before = countOf(QStringLiteral("Share_clicked")); // the log outlives relaunches
        game->shareButtonPress();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        EXPECT_EQ(countOf(QStringLiteral("Share_clicked")), before + 1);
    }
}

TEST_F(GameViewControllerTest, CameraTakesAPhotoIntoTheAlbumAndDoesNothingWithoutACamera)
{
    addPlainTexts(2);
    startGame({10}, {});
    play(0.4);
    const QDir album(tempPath(QStringLiteral("Pictures")));

    // Without a camera nothing is presented, but the click is logged.
    Camera::shared().setAvailableForTesting(false);
    tap(game->photoButton);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(countOf(QStringLiteral("Camera_clicked")), 1);

    Camera::shared().setAvailableForTesting(true);
    tap(game->photoButton);
    auto *picker = qobject_cast<ImagePickerController *>(navigation->presentedViewController());
    ASSERT_NE(picker, nullptr);
    // Cancelling dismisses the picker.
    picker->cancel();
    settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);

    tap(game->photoButton);
    picker = qobject_cast<ImagePickerController *>(navigation->presentedViewController());
    ASSERT_NE(picker, nullptr);
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // A picked photo is saved as one JPEG in the album, at its own size.
    picker->finishPicking(photo);
    settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    const QStringList saved = album.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(album.filePath(saved.first())).size(), photo.size());

    GameViewController::savePhoto(QImage()); // a result without a picture saves nothing
    settle();
    EXPECT_EQ(album.entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
    EXPECT_EQ(countOf(QStringLiteral("photoIOSAppEvent")), 3);
}

TEST_F(GameViewControllerTest, BannerLiftsTheBottomButtonsOnce)
{
    addPlainTexts(2);
    startGame({10}, {});
    play(0.4);
    const int shareBottomBefore = game->shareButton->geometry().bottom();
    NotificationCenter::defaultCenter().post(GameViewController::adsBannerDidShowNotification);
    // Both bottom constraints become 64; geometry().bottom() is y + height - 1, hence the -1 in
    // the distance checks.
    EXPECT_EQ(game->shareBottomConstraint, 64.0);
    EXPECT_EQ(game->alcoholBottomConstraint, 64.0);
    EXPECT_EQ(game->height() - game->shareButton->geometry().bottom() - 1, 64);
    EXPECT_EQ(game->height() - game->alcoholTextsButton->geometry().bottom() - 1, 64);
    EXPECT_LT(game->shareButton->geometry().bottom(), shareBottomBefore);
    // The buttons above move with them.
    EXPECT_LT(game->photoButton->geometry().bottom(), game->shareButton->y());
    const QRect lifted = game->shareButton->geometry();
    // A second banner notification does not lift the buttons again.
    NotificationCenter::defaultCenter().post(GameViewController::adsBannerDidShowNotification);
    EXPECT_EQ(game->shareButton->geometry(), lifted);
}

TEST_F(GameViewControllerTest, OtherAppsAndBackNeitherRebuildNorDealAgain)
{
    addPlainTexts(4);
    mainStoryboard().registerViewController(QStringLiteral("otherAppsViewController"),
                                            [] { return new ViewController(); });
    startGame({10}, {});
    play(0.4);
    CardTextView *card = currentCard();
    const std::vector<Text *> deck = game->actualTexts;

    // The bar's right button opens other apps, pushed as a third screen.
    tap(game->navigationBar->rightButton());
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 3);
    EXPECT_EQ(countOf(QStringLiteral("Other_games")), 1);
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(navigation->topViewController(), game);
    // Coming back keeps the same deck, card and single card on stage.
    EXPECT_EQ(game->actualTexts, deck);
    EXPECT_EQ(currentCard(), card);
    EXPECT_EQ(game->cardViews().size(), 1);

    // Watches the game screen so its deletion can be checked.
    QPointer<GameViewController> guard(game);
    tap(game->navigationBar->leftButton());
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    const QStringList logged = events();
    EXPECT_EQ(logged.mid(logged.indexOf(QStringLiteral("backFromGameIOSAppEvent")), 2),
              (QStringList{QStringLiteral("backFromGameIOSAppEvent"), QStringLiteral("Back_clicked")}));
    // Runs deferred deletions, so the popped game screen is destroyed and the guard empties.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(GameViewControllerTest, DeckErrorsComeUpAsAnAlert)
{
    addPlainTexts(2);
    startGame({}, {}); // no statement pack chosen
    EXPECT_EQ(navigation->presentedViewController(), nullptr); // posted, not shown inside the build
    // Running the clock's pending work presents the alert.
    clock().runPending();
    auto *alert = qobject_cast<AlertController *>(navigation->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("\u0421ould not find the cards with the specified parameters"));
    EXPECT_EQ(alert->title(), QStringLiteral("Attention"));
    // No card is dealt when the deck cannot be built.
    EXPECT_TRUE(game->cardViews().isEmpty());
}

TEST_F(GameViewControllerTest, ArrowKeysDealLikeASwipeAndEscapeGoesBack)
{
    addPlainTexts(4);
    startGame({10}, {});
    const QString first = currentText();
    pressKey(Qt::Key_Right); // a card is entering: ignored
    play(0.4);
    EXPECT_EQ(currentText(), first);
    pressKey(Qt::Key_Left);
    play(0.7);
    EXPECT_NE(currentText(), first);
    // Keys deal without logging the next-button event.
    EXPECT_EQ(countOf(QStringLiteral("nextTaskIOSAppEvent")), 0);

    // Escape acts as the back button: the game is popped and its click logged.
    pressKey(Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    EXPECT_EQ(countOf(QStringLiteral("Back_clicked")), 1);
}

TEST_F(GameViewControllerTest, TouchesOnTheScreenReachTheWidgetsBeneathTheCards)
{
    addPlainTexts(2);
    startGame({10}, {});
    play(0.4);
    // A tap on the card's text does nothing; a short drag is no swipe.
    tapAt(currentCard()->center().toPoint());
    play(0.4);
    EXPECT_EQ(game->cardViews().size(), 1);
    // A swipe that starts on a button does not tap it.
    const QPoint onSwitch = game->sexTextsButton->geometry().center();
    QWidget *viewport = game->cardStage()->viewport();
    // A press on the 18+ switch and a release 120 px to the right, with no move between.
    for (const auto &[type, at] : {std::pair{QEvent::MouseButtonPress, onSwitch},
                                   std::pair{QEvent::MouseButtonRelease, onSwitch + QPoint(120, 0)}}) {
        QMouseEvent event(type, viewport->mapFrom(game, at), viewport->mapToGlobal(viewport->mapFrom(game, at)),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // The switch is not toggled and no click is logged.
    EXPECT_FALSE(Defaults::isSexContentEnabled());
    play(0.7);
    EXPECT_EQ(game->cardViews().size(), 1);
    EXPECT_EQ(countOf(QStringLiteral("18_clicked")), 0);
}

// Bar height and card gap in points; widthShare is the card's width as a fraction of the screen's,
// and its height is 1.45 times its width.
struct DeviceCase
{
    const char *model;
    double bar;
    double gap;
    double widthShare;
};

class GameScreenDeviceTest : public GameViewControllerTest, public ::testing::WithParamInterface<DeviceCase>
{
};

TEST_P(GameScreenDeviceTest, CardsAndControlsFollowTheDevice)
{
    const DeviceCase c = GetParam();
    // The model is set before the game is built, so the layout reads it.
    Device::current().setModel(QString::fromLatin1(c.model));
    addPlainTexts(1);
    startGame({10}, {});
    play(0.4);
    // On a screen 390 wide a share of 0.71 gives a width of round(276.9) = 277 and a height of
    // round(401.505) = 402.
    EXPECT_EQ(currentCard()->width(), std::round(c.widthShare * screenWidth()));
    EXPECT_EQ(currentCard()->height(), std::round(1.45 * c.widthShare * screenWidth()));
    EXPECT_EQ(currentCard()->center().y(), c.bar + c.gap + currentCard()->height() / 2.0);
    EXPECT_EQ(game->navigationBar->height(), c.bar);
    EXPECT_EQ(game->punishButton->title(Button::State::Disabled), QStringLiteral("PUNISHMENT"));
    auto *shadow = qobject_cast<ShadowEffect *>(game->punishButton->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color(), turquoiseColor());
    EXPECT_EQ(currentCard()->layerShadowColor(), colorFromHex(QStringLiteral("979797")));
    // No control lies under the card, whatever its tilt, also once lifted for a banner; all
    // of them lie inside the screen.
    const QGraphicsProxyWidget *proxy = currentCard()->graphicsProxyWidget();
    // The bounding rectangle of the tilted card, so corners turned by the tilt are included.
    const QRectF cardArea = proxy->mapToScene(QRectF(QPointF(), QSizeF(currentCard()->size()))).boundingRect();
    for (int lifted = 0; lifted < 2; ++lifted) {
        for (QWidget *control : {static_cast<QWidget *>(game->punishButton),
                                 static_cast<QWidget *>(game->sexTextsButton), static_cast<QWidget *>(game->photoButton),
                                 static_cast<QWidget *>(game->alcoholTextsButton),
                                 static_cast<QWidget *>(game->shareButton)}) {
            EXPECT_FALSE(cardArea.intersects(control->geometry())) << control->objectName().toStdString();
            EXPECT_TRUE(game->rect().contains(control->geometry())) << control->objectName().toStdString();
        }
        // The second pass checks the same controls after they are raised for a banner.
        game->raiseBottomButtons();
    }
    // The switch's corner radius is half its height, making its ends round.
    EXPECT_EQ(game->sexTextsButton->cornerRadius(), game->sexTextsButton->height() / 2.0);
}

// Five models: two with a 72-point bar, one with a 30-point gap, and one with a card of 0.6 of the
// screen width.
INSTANTIATE_TEST_SUITE_P(Devices, GameScreenDeviceTest,
                         ::testing::Values(DeviceCase{"iPhone 11", 116, 30, 0.71}, DeviceCase{"iPhone 14", 116, 10, 0.71},
                                           DeviceCase{"iPhone 8", 72, 10, 0.71},
                                           DeviceCase{"iPhone SE (1st generation)", 72, 10, 0.6},
                                           DeviceCase{"iPad Pro (12.9-inch) (6th generation)", 116, 10, 0.71}));

} // namespace
} // namespace vexlo::testing

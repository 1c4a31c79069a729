/*
 * Drives the rate prompt that CommonData shows over a focused game screen, using synthetic key
 * events. showPromptOverGame wraps a KeyedScreen in a navigation window, gives it focus and lets
 * the prompt fade in. press sends a press and then a release to whatever has focus, and
 * ringedControl finds the target of the visible focus ring. The tests check that Tab, Backtab and
 * the arrows move focus and the ring among the five stars and the later button, and that Return,
 * Space and Enter choose only once a control has focus. They also check that Escape acts as remind
 * later, that an answer by key leaves the same Outcome as the matching click, and that the game
 * gets its keys back once the prompt is gone.
 */
#include "PromptFixture.h"
#include "prompts/CommonData.h"
#include "prompts/RateAppView.h"
#include "screens/NavigationController.h"
#include "screens/ViewController.h"
#include "screens/Window.h"
#include "services/AnalyticsEvents.h"
#include "settings/Defaults.h"
#include "ui/FocusRing.h"
#include "views/Button.h"

#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>

#include <optional>

namespace vexlo::testing {
namespace {

// The game beneath the prompt, as far as keys go: it takes the focus and notes the keys
// that reach it.
class KeyedScreen : public ViewController
{
public:
    // The focus policy lets the screen take focus, so it holds the keys before the prompt shows.
    KeyedScreen() { setFocusPolicy(Qt::StrongFocus); }
    // Every key press that reaches the screen, in order; an empty list means the prompt kept every
    // key.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        // Accepting the event stops the press from travelling on to the parent widgets.
        event->accept();
    }
};

// What an answer to the prompt leaves behind, whichever way it was given.
struct Outcome
{
    // isUserRateApp once the answer has settled.
    bool rated = false;
    // Whether the flag that keeps the prompt away until the next session was set.
    bool silenced = false;
    // Read right after the answer, before the prompt goes away.
    int selectedStar = 0;
    // The events logged from the answer onward, with time and uuid removed so two runs can compare
    // equal.
    QList<QJsonObject> events;
    // How many links the fixture recorded as opened during the answer.
    std::size_t linksOpened = 0;
    // The defaulted equality compares every field, so an answer by key must match the click in all
    // of them.
    bool operator==(const Outcome &) const = default;
};

class RatePromptKeysTest : public PromptFixture
{
protected:
    // A navigation window over the keyed screen, which has the focus; the prompt over it,
    // faded in.
    RateAppView *showPromptOverGame()
    {
        // Each call makes a new screen and replaces game, so keys counted by an earlier screen are
        // not carried over.
        game = new KeyedScreen;
        auto *navigation = new NavigationController(game);
        Window *window = showInWindow(navigation);
        // The window is made active before the screen is focused, so the focus change is recorded
        // for it.
        QApplication::setActiveWindow(window);
        settle();
        game->setFocus(Qt::OtherFocusReason);
        // Settling for fadeDuration lets the fade finish before any key is sent.
        CommonData::shared().showRateView();
        settle(CommonData::fadeDuration);
        return CommonData::shared().rateView;
    }
    // The prompt is shown inside the game's window, so this one lookup covers focus in either of
    // them.
    QWidget *focused() const { return game->window()->focusWidget(); }
    void press(int key)
    {
        // With nothing focused, the window itself takes the key. The release target is looked up
        // again because the press may have moved focus.
        QWidget *target = focused() ? focused() : game->window();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focused() ? focused() : game->window(), &release);
    }
    Button *star(int n) const
    {
        // Looked up on the current rateView, so after a relaunch these helpers follow the new
        // prompt.
        return CommonData::shared().rateView->findChild<Button *>(
            QStringLiteral("starButton%1").arg(n));
    }
    Button *later() const
    {
        return CommonData::shared().rateView->findChild<Button *>(QStringLiteral("actionButton"));
    }
    // The control the visible focus ring goes round, if the ring shows.
    QWidget *ringedControl() const
    {
        // Only the first ring that is visible and has a target counts, and it must enclose its
        // control.
        const auto rings = CommonData::shared().rateView->findChildren<FocusRing *>();
        for (FocusRing *ring : rings)
            if (ring->isVisible() && ring->target()) {
                EXPECT_TRUE(ring->geometry().contains(ring->target()->geometry()))
                    << "the ring goes round the control";
                return ring->target();
            }
        return nullptr;
    }
    // Shows the prompt, answers it with `answer`, lets every delay run out.
    Outcome answerWith(const std::function<void()> &answer)
    {
        // Each answer starts from a relaunched game with the rating cleared and a new session, so
        // the mouse run and the key run start from the same state.
        relaunchGame();
        Defaults::setIsUserRateApp(false);
        CommonData::shared().startPlaySession();
        // Cleared so that linksOpened counts only this answer.
        links().opened.clear();
        showPromptOverGame();
        // The clock moves on first so the prompt's opening event is already logged when `before`
        // is taken; outcome.events then holds only what the answer caused.
        clock().advance(1.0);
        const qsizetype before = loggedEvents().size();
        answer();
        Outcome outcome;
        // Read before the settle, because the prompt is gone after three seconds.
        outcome.selectedStar = CommonData::shared().rateView->selectedStar;
        settle(3.0);
        outcome.rated = Defaults::isUserRateApp();
        outcome.silenced = CommonData::shared().isNeedRestartSessionToShowRateView;
        outcome.events = loggedEvents().mid(before);
        // What tells two events apart whatever they say: when they happened and their id.
        for (QJsonObject &event : outcome.events) {
            event.remove(QStringLiteral("time"));
            event.remove(QStringLiteral("uuid"));
        }
        outcome.linksOpened = links().opened.size();
        EXPECT_FALSE(CommonData::shared().rateView) << "the prompt has gone";
        return outcome;
    }

    KeyedScreen *game = nullptr;
};

TEST_F(RatePromptKeysTest, TabAndArrowsMoveAmongTheStarsAndLaterWithAVisibleRing)
{
    RateAppView *prompt = showPromptOverGame();
    ASSERT_TRUE(prompt);
    // Focus must be on the prompt itself or inside it.
    EXPECT_TRUE(focused() == prompt || prompt->isAncestorOf(focused()))
        << "the prompt takes the keys from the game";
    EXPECT_EQ(ringedControl(), nullptr) << "nothing outlined until a key moves there";

    // Each step is a key and the control that must then hold both focus and the ring. Right on
    // star 5 stays on star 5 and Left on later stays on later. Down goes from a star to later and
    // Up comes back to star 4, the star Down left. Tab wraps from later to star 1 and Backtab
    // wraps the other way.
    const struct
    {
        int key;
        QWidget *expected;
    } steps[] = {
        {Qt::Key_Tab, star(1)},   {Qt::Key_Tab, star(2)},     {Qt::Key_Right, star(3)},
        {Qt::Key_Right, star(4)}, {Qt::Key_Right, star(5)},   {Qt::Key_Right, star(5)},
        {Qt::Key_Left, star(4)},  {Qt::Key_Down, later()},    {Qt::Key_Left, later()},
        {Qt::Key_Up, star(4)},    {Qt::Key_Tab, star(5)},     {Qt::Key_Tab, later()},
        {Qt::Key_Tab, star(1)},   {Qt::Key_Backtab, later()}, {Qt::Key_Backtab, star(5)},
    };
    int n = 0;
    for (const auto &step : steps) {
        press(step.key);
        EXPECT_EQ(focused(), step.expected) << "step " << n;
        EXPECT_EQ(ringedControl(), step.expected) << "step " << n;
        ++n;
    }
    EXPECT_TRUE(game->keys.isEmpty()) << "no key reaches the game while the prompt is up";
    EXPECT_FALSE(Defaults::isUserRateApp()) << "moving chooses nothing";
}

TEST_F(RatePromptKeysTest, ReturnAndSpaceChooseNothingUntilAControlIsFocused)
{
    RateAppView *prompt = showPromptOverGame();
    // Nothing inside the prompt has focus yet, so these confirm keys have no control to act on,
    // and none of them may leak to the game.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A})
        press(key);
    settle();
    EXPECT_EQ(CommonData::shared().rateView, prompt) << "still asking";
    EXPECT_EQ(prompt->selectedStar, 0);
    EXPECT_FALSE(later()->isHidden());
    EXPECT_TRUE(game->keys.isEmpty());
}

TEST_F(RatePromptKeysTest, AnAnswerByKeyIsTheSameAsByMouse)
{
    // Tab focuses star 1 from nothing, then n - 1 Right presses reach star n; for star 4 that is
    // three Rights.
    const auto focusStar = [this](int n) {
        press(Qt::Key_Tab);
        for (int i = 1; i < n; ++i)
            press(Qt::Key_Right);
        ASSERT_EQ(focused(), star(n));
    };
    // Each case pairs a click with the keys that should do the same, plus the star expected; 0
    // means remind later, which must set the session flag and leave the rating unset.
    const struct
    {
        const char *name;
        std::function<void()> mouse;
        std::function<void()> keys;
        int selectedStar;
    } cases[] = {
        {"star 4 with Return (opens the review page)", [this] { star(4)->click(); },
         [&] {
             focusStar(4);
             press(Qt::Key_Return);
         },
         4},
        {"star 2 with Space", [this] { star(2)->click(); },
         [&] {
             focusStar(2);
             press(Qt::Key_Space);
         },
         2},
        {"star 5 with Enter", [this] { star(5)->click(); },
         [&] {
             focusStar(5);
             press(Qt::Key_Enter);
         },
         5},
        {"later with Return", [this] { later()->click(); },
         [&] {
             focusStar(1);
             // Down from star 1 moves to the later button.
             press(Qt::Key_Down);
             press(Qt::Key_Return);
         },
         0},
        {"later with Escape", [this] { later()->click(); }, [&] { press(Qt::Key_Escape); }, 0},
        {"later with Escape from a star", [this] { later()->click(); },
         [&] {
             // Escape while a star has focus still means remind later, not that star.
             focusStar(3);
             press(Qt::Key_Escape);
         },
         0},
    };
    for (const auto &c : cases) {
        // answerWith relaunches every time, so the two runs share no state.
        const Outcome byMouse = answerWith(c.mouse);
        const Outcome byKeys = answerWith(c.keys);
        EXPECT_EQ(byKeys.selectedStar, c.selectedStar) << c.name;
        EXPECT_EQ(byKeys.rated, c.selectedStar > 0) << c.name;
        EXPECT_EQ(byKeys.silenced, c.selectedStar == 0) << c.name;
        EXPECT_FALSE(byKeys.events.isEmpty()) << c.name;
        // One comparison covers rated, silenced, the star, the stripped events and the link count.
        EXPECT_TRUE(byKeys == byMouse) << c.name;
        EXPECT_TRUE(game->keys.isEmpty()) << c.name << ": no key reached the game";
    }
}

TEST_F(RatePromptKeysTest, TheGameHasItsKeysBackOnceThePromptHasGone)
{
    // Both ways of closing the prompt, remind later and a rating, must hand focus back to the
    // game.
    for (const bool rate : {false, true}) {
        relaunchGame();
        RateAppView *prompt = showPromptOverGame();
        ASSERT_TRUE(prompt);
        press(Qt::Key_Tab);
        if (rate) {
            // Tab has focused star 1, so Space selects it.
            press(Qt::Key_Space);
            press(Qt::Key_Right); // the thanks state: the stars are off
            EXPECT_EQ(prompt->selectedStar, 1);
            EXPECT_TRUE(game->keys.isEmpty()) << "not while the thanks are on screen";
        } else {
            press(Qt::Key_Escape);
        }
        // Three seconds is enough for the prompt to go, whichever way it was answered.
        settle(3.0);
        ASSERT_FALSE(CommonData::shared().rateView);
        EXPECT_EQ(focused(), game) << (rate ? "after a star" : "after remind later");
        press(Qt::Key_Right);
        press(Qt::Key_Escape);
        // With the prompt gone, both keys reach the game, in the order they were sent.
        EXPECT_EQ(game->keys, (QList<int>{Qt::Key_Right, Qt::Key_Escape}));
    }
}

} // namespace
} // namespace vexlo::testing

/*
 * Tests when CommonData shows, hides and stops the rate-app prompt: after each fifteenth statement
 * of a play session, silenced for the rest of a session by remind-later, ended for good by any
 * star, one prompt at a time, and nothing without a window. playStatements copies the game
 * screen's order: count a statement, then ask for the prompt. StarReaction runs stars 1 to 5 and
 * checks the timing after a press. Stars 4 and 5 open the review link at 1.5 seconds and stars 1
 * to 3 open nothing, and after each delay the prompt fades out over 0.15 seconds.
 */
#include "PromptFixture.h"
#include "prompts/CommonData.h"
#include "prompts/RateAppView.h"
#include "screens/NavigationController.h"
#include "screens/ViewController.h"
#include "screens/Window.h"
#include "services/AnalyticsEvents.h"
#include "settings/Defaults.h"

#include <QJsonObject>

#include <string>

namespace vexlo::testing {
namespace {

class PromptSchedulingTest : public PromptFixture
{
protected:
    // Plays statements the way the game screen does: each counted with the card's next
    // button, then the next card settles and asks for the prompt.
    void playStatements(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Counting comes before asking, so the check already sees the new total.
            CommonData::shared().countTaskPlayed();
            CommonData::shared().showRateViewIfNeeded();
        }
    }
    QList<RateAppView *> promptsOn(QWidget *root) const
    {
        // findChildren searches recursively, so it also finds prompts left deeper under the root.
        return root->findChildren<RateAppView *>();
    }
    void pressStar(int star)
    {
        // An ASSERT inside a void helper only leaves the helper, not the test.
        ASSERT_TRUE(CommonData::shared().rateView);
        // Star buttons are found by object name, numbered 1 to 5.
        CommonData::shared()
            .rateView->findChild<Button *>(QStringLiteral("starButton%1").arg(star))
            ->click();
    }
};

TEST_F(PromptSchedulingTest, ThePromptComesAfterEveryFifteenthStatementOfASession)
{
    NavigationController *root = showNavigationWindow();
    CommonData &data = CommonData::shared();
    data.startPlaySession();
    // With a count of zero, no prompt appears.
    data.showRateViewIfNeeded(); // the menu's first appearance: nothing played yet
    EXPECT_FALSE(data.rateView);

    QList<int> promptedAt;
    // Forty-six statements pass the multiples 15, 30 and 45, and the one after 45 must not prompt.
    for (int n = 1; n <= 46; ++n) {
        playStatements(1);
        if (data.rateView) {
            promptedAt << n;
            EXPECT_EQ(data.rateView->parentWidget(), root) << "laid over the root screen";
            // The prompt covers the full 390 by 844 root.
            EXPECT_EQ(data.rateView->geometry(), QRect(0, 0, 390, 844)) << "the whole screen";
            // Hiding and settling before the next multiple makes sure each prompt found is a new
            // one.
            data.hideRateView();
            settle();
            EXPECT_FALSE(data.rateView);
        }
    }
    EXPECT_EQ(promptedAt, (QList<int>{15, 30, 45}));
    EXPECT_EQ(Defaults::countTaskPlay(), 46);
    EXPECT_TRUE(promptsOn(root).isEmpty()) << "every hidden prompt is gone from the screen";
}

TEST_F(PromptSchedulingTest, ThePromptFadesInOverScreensPushedLater)
{
    NavigationController *root = showNavigationWindow();
    CommonData::shared().showRateView();
    RateAppView *prompt = CommonData::shared().rateView;
    ASSERT_TRUE(prompt);
    // The fade-in lasts 0.15 seconds, so at 0.075 the alpha lies strictly between 0 and 1.
    EXPECT_DOUBLE_EQ(prompt->alpha(), 0.0);
    clock().advance(0.075);
    EXPECT_GT(prompt->alpha(), 0.0);
    EXPECT_LT(prompt->alpha(), 1.0);
    clock().advance(0.075);
    EXPECT_DOUBLE_EQ(prompt->alpha(), 1.0);

    // Pushed without animation. The prompt stays the root's last child, which means it is drawn on
    // top.
    root->pushViewController(new ViewController, false);
    EXPECT_EQ(root->children().last(), prompt) << "the prompt stays the topmost view";
}

TEST_F(PromptSchedulingTest, RemindLaterSilencesThePromptUntilTheNextGame)
{
    showNavigationWindow();
    CommonData &data = CommonData::shared();
    data.startPlaySession();
    playStatements(15);
    ASSERT_TRUE(data.rateView);
    data.rateView->findChild<Button *>(QStringLiteral("actionButton"))->click();
    EXPECT_TRUE(data.rateView) << "hiding is posted to the main queue";
    // First runs the posted hide, then lets the 0.15-second fade-out finish.
    clock().runPending();
    clock().advance(0.15);
    EXPECT_FALSE(data.rateView);

    // Thirty more statements bring the count to 45, passing 30 and 45 with no prompt.
    playStatements(30);
    EXPECT_FALSE(data.rateView) << "no prompt at 30 or 45 in the same session";
    EXPECT_FALSE(Defaults::isUserRateApp());

    // A new session restarts the session count, so the fifteenth statement prompts again.
    data.startPlaySession(); // a new game screen
    playStatements(14);
    EXPECT_FALSE(data.rateView);
    playStatements(1);
    EXPECT_TRUE(data.rateView);
    clock().advance(1.0);
    // One remind-later press is logged. A reviews event is logged for each of the two prompts
    // shown.
    EXPECT_EQ(countLogged(events::reviewLater), 1);
    EXPECT_EQ(countLogged(events::reviews), 2);
}

struct StarCase
{
    // The star button pressed, numbered 1 to 5.
    int star;
    // Whether this star opens the review link.
    bool opensReview;
    // Seconds after the press at which the thanks state ends and the fade-out begins.
    double fadeStartsAt;
};

class StarReaction : public PromptSchedulingTest, public ::testing::WithParamInterface<StarCase>
{};

TEST_P(StarReaction, OpensTheReviewPageOnlyForHighStarsAndFadesOutAfterItsDelay)
{
    const StarCase c = GetParam();
    NavigationController *root = showNavigationWindow();
    CommonData::shared().showRateView();
    // Waits out the 0.15-second fade-in, so the prompt is fully opaque before the press.
    settle(0.15);
    pressStar(c.star);
    EXPECT_TRUE(Defaults::isUserRateApp()) << "stored at once, whatever the star";

    // Stops 0.01 seconds short of the delay, when nothing has been opened or faded yet.
    clock().advance(c.fadeStartsAt - 0.01);
    EXPECT_TRUE(links().opened.empty());
    ASSERT_TRUE(CommonData::shared().rateView);
    EXPECT_DOUBLE_EQ(CommonData::shared().rateView->alpha(), 1.0)
        << "the thanks state stays until the delay ends";

    clock().advance(0.01);
    if (c.opensReview)
        EXPECT_EQ(links().opened, (std::vector<QUrl>{QUrl(reviewLink)}));
    else
        EXPECT_TRUE(links().opened.empty());
    clock().advance(0.15);
    EXPECT_FALSE(CommonData::shared().rateView);
    EXPECT_TRUE(promptsOn(root).isEmpty());

    // Five more seconds check that the link is never opened a second time.
    clock().advance(5.0);
    EXPECT_EQ(links().opened.size(), c.opensReview ? 1u : 0u) << "opened once at most";
}

INSTANTIATE_TEST_SUITE_P(Stars, StarReaction,
                         ::testing::Values(StarCase{1, false, 2.0}, StarCase{2, false, 2.0},
                                           StarCase{3, false, 2.0}, StarCase{4, true, 1.5},
                                           StarCase{5, true, 1.5}),
                         [](const ::testing::TestParamInfo<StarCase> &info) {
                             // Names the cases star1 to star5.
                             return "star" + std::to_string(info.param.star);
                         });

TEST_F(PromptSchedulingTest, AnyStarEndsThePromptsForGoodAcrossARestart)
{
    showNavigationWindow();
    CommonData::shared().startPlaySession();
    playStatements(15);
    pressStar(2);
    // Three seconds cover both delays plus the fade-out.
    settle(3.0);

    // The relaunch uses the same data directory. The rated flag persists, so 45 more statements
    // pass 15, 30 and 45 without a prompt, and the lifetime count reaches 15 + 45 = 60.
    relaunchGame();
    showNavigationWindow();
    CommonData &data = CommonData::shared();
    data.startPlaySession();
    playStatements(45);
    EXPECT_FALSE(data.rateView);
    EXPECT_EQ(Defaults::countTaskPlay(), 60) << "the lifetime count carries on";
}

TEST_F(PromptSchedulingTest, ARequestWhileAPromptIsUpShowsNoSecondOne)
{
    NavigationController *root = showNavigationWindow();
    CommonData &data = CommonData::shared();
    data.startPlaySession();
    playStatements(15);
    RateAppView *first = data.rateView;
    // The count is still 15, so this asks again for the same multiple.
    data.showRateViewIfNeeded(); // another card settles with the count still at 15
    data.showRateView();
    EXPECT_EQ(data.rateView, first);
    EXPECT_EQ(promptsOn(root).size(), 1);
    clock().advance(1.0);
    // Only the prompt actually shown is reported.
    EXPECT_EQ(countLogged(events::reviews), 1);
}

TEST_F(PromptSchedulingTest, WithoutAWindowNothingIsShownAndLaterPromptsStillCome)
{
    CommonData &data = CommonData::shared();
    data.startPlaySession();
    playStatements(15);
    EXPECT_FALSE(data.rateView);
    // Called while no prompt is up.
    data.hideRateView();
    clock().advance(1.0);
    EXPECT_EQ(countLogged(events::reviews), 0) << "a prompt nobody saw is not reported";

    showNavigationWindow();
    // The count reaches 30, a multiple of 15, and this time a window exists to show the prompt.
    playStatements(15);
    EXPECT_TRUE(data.rateView);
}

TEST_F(PromptSchedulingTest, AReviewAddressThatDoesNotParseOpensNothingButThePromptStillGoes)
{
    QJsonObject deployment = defaultDeployment();
    // A review address that cannot be parsed as a link.
    deployment.insert(QStringLiteral("storeReviewLink"), QStringLiteral("not a link"));
    useDeployment(deployment);
    showNavigationWindow();
    CommonData::shared().showRateView();
    pressStar(5);
    settle(2.0);
    EXPECT_TRUE(links().opened.empty());
    EXPECT_FALSE(CommonData::shared().rateView);
}

TEST_F(PromptSchedulingTest, AStarAfterThePromptWasRemovedOnlyOpensTheStore)
{
    showNavigationWindow();
    CommonData::shared().showRateView();
    RateAppView *prompt = CommonData::shared().rateView;
    pressStar(4);
    // The prompt is deleted right after the press. The store link still opens at 1.5 seconds, and
    // rateView ends up empty.
    delete prompt;
    settle(2.0);
    EXPECT_EQ(links().opened, (std::vector<QUrl>{QUrl(reviewLink)}));
    EXPECT_FALSE(CommonData::shared().rateView);
}

} // namespace
} // namespace vexlo::testing

/*
 * Launches the game with real content in each of five languages and walks every screen by calling
 * the controllers' own button handlers. On each screen `unnamedControls` collects the visible
 * widgets that are buttons, show a pointing-hand cursor or take Tab focus, and lists every one
 * without a spoken name. `expectNamed` settles the event loop, requires that list to be empty and
 * at least one control to exist, then records the screen. The steps must run in this order because
 * each one pops, dismisses or switches tabs to leave the navigation where the next step expects
 * it.
 */
#include "RealGameTest.h"
#include "content/Pack_punish.h"
#include "game/CardTextView.h"
#include "game/GameViewController.h"
#include "menu/MenuViewController.h"
#include "menu/PackTableView.h"
#include "prompts/CommonData.h"
#include "prompts/NotificationViewController.h"
#include "prompts/RuleViewController.h"
#include "screens/AlertController.h"
#include "screens/Camera.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "ui/DefaultButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>

namespace vexlo::testing {
namespace {

// Every screen of the game with the real content, walked widget by widget: each control a
// user can click or reach with Tab must have a name that a screen reader announces.
class AccessibilityTest : public RealGameTest, public ::testing::WithParamInterface<const char *>
{
protected:
    // Real resources have to be in place before launch, because launch loads the menu in the
    // parameter's language.
    void SetUp() override
    {
        RealGameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(useRealResources());
        ASSERT_NO_FATAL_FAILURE(launchAndShowMenu(QString::fromLatin1(GetParam())));
        QApplication::setActiveWindow(window);
        settle();
    }

    // The controls on screen now that a screen reader would announce without a name.
    QStringList unnamedControls()
    {
        QStringList unnamed;
        controlCount = 0;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // Only view controllers themselves are skipped; their child widgets are still checked,
            // because `findChildren` searches recursively.
            if (!widget->isVisibleTo(window) || qobject_cast<ViewController *>(widget))
                continue;
            // `WA_SetCursor` limits the cursor test to widgets whose cursor was set on them,
            // because `cursor()` otherwise returns the cursor inherited from an ancestor.
            const bool clickable = qobject_cast<QAbstractButton *>(widget) ||
                                   (widget->testAttribute(Qt::WA_SetCursor) &&
                                    widget->cursor().shape() == Qt::PointingHandCursor);
            const bool reachable = widget->focusPolicy() & Qt::TabFocus;
            if (!clickable && !reachable)
                continue;
            ++controlCount;
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(widget);
            // A widget counts as unnamed when it has no accessible interface or its name is blank
            // after trimming; it is reported as "objectName (ClassName)" so that a failure points
            // to the widget.
            if (!spoken || spoken->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2)").arg(
                    widget->objectName(), QLatin1String(widget->metaObject()->className()));
        }
        return unnamed;
    }
    void expectNamed(const char *screen)
    {
        settle();
        EXPECT_EQ(unnamedControls(), QStringList()) << "on " << screen;
        // A screen that never appeared would pass the empty-list check with nothing on it, so at
        // least one control is required.
        EXPECT_GT(controlCount, 0) << "no control found on " << screen;
        checked << QString::fromLatin1(screen);
    }
    ViewController *top() const { return window->topmostViewController(); }
    // Takes away whatever is presented over the window.
    void dismissPresented()
    {
        if (ViewController *presented = navigation->presentedViewController())
            presented->dismiss(false);
        settle();
    }

    QStringList checked;
    int controlCount = 0;
};

TEST_P(AccessibilityTest, EveryControlOfEveryScreenHasASpokenName)
{
    expectNamed("menu, statements");
    menu->tabChanged(1);
    expectNamed("menu, punishments");
    menu->tabChanged(0);

    menu->openPackPreview(menu->textsTableView, 0);
    expectNamed("pack preview");
    navigation->popViewController(false);
    menu->flagButtonPress();
    expectNamed("language screen");
    navigation->popViewController(false);

    menu->helpButtonPress();
    settle();
    auto *rules = qobject_cast<RuleViewController *>(navigation->topViewController());
    ASSERT_NE(rules, nullptr);
    expectNamed("rules walkthrough");
    // Up to four presses are made, and the loop stops as soon as the walkthrough leaves the top;
    // the assertion below fails if four presses do not get past it.
    for (int page = 0; page < 4 && navigation->topViewController() == rules; ++page) {
        rules->nextButtonPress();
        settle();
    }
    ASSERT_NE(navigation->topViewController(), rules);
    expectNamed("full rules");
    navigation->popToRootViewController(false);
    settle();

    // The notification question comes up over the game's first appearance: the explanation
    // screen when the remote switch asks for it, else the system's own question.
    menu->playButtonPress();
    settle();
    auto *game = qobject_cast<GameViewController *>(navigation->topViewController());
    ASSERT_NE(game, nullptr);
    ASSERT_NE(navigation->presentedViewController(), nullptr);
    // The label tells which of the two presented screens was checked, and both count as one step
    // toward the total.
    expectNamed(qobject_cast<NotificationViewController *>(navigation->presentedViewController())
                    ? "notification screen"
                    : "notification question");
    dismissPresented();
    expectNamed("game, statement card");
    game->punishButtonPress();
    expectNamed("game, punishment card");

    game->shareButtonPress();
    settle();
    ASSERT_NE(navigation->presentedViewController(), nullptr);
    expectNamed("share sheet");
    dismissPresented();
    // Forcing the camera to be available makes the photo button present the camera screen on any
    // machine.
    Camera::shared().setAvailableForTesting(true);
    game->photoButtonPress();
    settle();
    ASSERT_NE(navigation->presentedViewController(), nullptr);
    expectNamed("camera");
    dismissPresented();

    // Every fifteenth statement sent away with its own next button brings the rate prompt.
    for (int i = 0;
         i < 3 * int(CommonData::statementsPerPrompt) && CommonData::shared().rateView.isNull();
         ++i) {
        // The loop allows up to three prompt intervals of next presses and ends early once the
        // rate view exists; every press goes to the last card view, the one on top.
        ASSERT_FALSE(game->cardViews().isEmpty());
        game->cardViews().last()->nextButton->click();
        settle();
    }
    ASSERT_FALSE(CommonData::shared().rateView.isNull());
    expectNamed("rate prompt");
    CommonData::shared().hideRateView();
    settle();

    game->openOtherApps();
    expectNamed("other games");
    navigation->popToRootViewController(false);
    settle();

    menu->tabChanged(1);
    // With every punishment pack deselected on the punishments tab, play shows the attention alert
    // instead of starting the game.
    for (Pack_punish *pack : menu->allPunishPacks)
        pack->setIs_select(false);
    menu->playButtonPress();
    settle();
    ASSERT_NE(qobject_cast<AlertController *>(top()), nullptr);
    expectNamed("attention alert");
    // There are fourteen `expectNamed` calls; a smaller count with the joined list shows which
    // screen was not reached.
    EXPECT_EQ(checked.size(), 14) << checked.join(QLatin1String(", ")).toStdString();
}

// Each language runs as its own test, named by its code.
INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest,
                         ::testing::Values("en", "ru", "de", "es", "it"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace vexlo::testing

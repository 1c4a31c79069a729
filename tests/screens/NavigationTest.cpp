/*
 * Checks the screen containers against the life-cycle order the tests expect. Each LoggingScreen
 * appends "name.call" to a log owned by the fixture. take() hands that log over and empties it, so
 * each expectation covers only the calls since the previous take(). Tests push and pop on a
 * NavigationController, present and dismiss over it, and drive animations with clock().advance()
 * or settle(). Others check hit testing during transitions, overlays above pushed screens,
 * storyboard factories, and the window size taken from the device model.
 */
#include "ScreenTest.h"
#include "core/Device.h"
#include "screens/AlertController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "views/Animation.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <vector>

namespace vexlo::testing {
namespace {

using Log = std::vector<QString>;

// A screen that writes its life-cycle calls into a shared log.
class LoggingScreen : public ViewController
{
public:
    // The object name carries the screen's name, so tests can read names back from the stack and
    // from presented screens.
    LoggingScreen(const QString &name, Log &log) : name(name), log(log) { setObjectName(name); }

protected:
    void viewDidLoad() override { write(QStringLiteral("viewDidLoad")); }
    void viewWillAppear(bool) override { write(QStringLiteral("viewWillAppear")); }
    void viewDidAppear(bool) override { write(QStringLiteral("viewDidAppear")); }
    void viewWillDisappear(bool) override { write(QStringLiteral("viewWillDisappear")); }
    void viewDidDisappear(bool) override { write(QStringLiteral("viewDidDisappear")); }
    void viewDidLayoutSubviews() override
    {
        // Layout passes come often; the log keeps one per run of them.
        if (log.empty() || log.back() != name + QStringLiteral(".viewDidLayoutSubviews"))
            write(QStringLiteral("viewDidLayoutSubviews"));
    }

private:
    // Entries read like A.viewDidLoad: the screen name, a dot, then the call.
    void write(const QString &call) { log.push_back(name + u'.' + call); }
    QString name;
    Log &log;
};

class NavigationTest : public ScreenTest
{
protected:
    // Every screen writes to the fixture's one log, so the calls of all screens interleave in the
    // order they happened.
    LoggingScreen *screen(const QString &name) { return new LoggingScreen(name, log); }
    // Swapping leaves log empty, so the next expectation starts fresh.
    Log take()
    {
        Log out;
        out.swap(log);
        return out;
    }
    Log log;
};

TEST_F(NavigationTest, PushAndPopCallTheLifeCycleInThePlatformsOrder)
{
    auto *a = screen(QStringLiteral("A"));
    auto *navigation = new NavigationController(a);
    showInWindow(navigation);
    // Showing the root alone loads it and runs its whole appear sequence at once, layout included,
    // since nothing animates.
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidLayoutSubviews",
                           "A.viewDidAppear"}));

    auto *b = screen(QStringLiteral("B"));
    navigation->pushViewController(b, true);
    EXPECT_TRUE(navigation->isTransitioning());
    // Mid-push: B is loaded and about to appear, while A has only been told it will disappear; the
    // Did calls wait for the animation's end.
    EXPECT_EQ(take(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                           "B.viewDidLayoutSubviews"}));
    EXPECT_EQ(b->x(), navigation->width()) << "the new screen starts beyond the right edge";
    // Half the duration puts B strictly between the right edge and its final place; the second
    // half completes the push and delivers the two Did calls.
    clock().advance(ViewController::transitionDuration / 2);
    EXPECT_GT(b->x(), 0);
    EXPECT_LT(b->x(), navigation->width());
    clock().advance(ViewController::transitionDuration / 2);
    EXPECT_EQ(take(), (Log{"A.viewDidDisappear", "B.viewDidAppear"}));
    EXPECT_EQ(b->pos(), QPoint(0, 0));
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(navigation->topViewController(), b);
    EXPECT_EQ(b->navigationController(), navigation);

    QPointer<ViewController> popped(b);
    EXPECT_TRUE(navigation->popViewController(true));
    settle();
    // A pop reverses the roles; A's view is already loaded, so it logs no viewDidLoad.
    EXPECT_EQ(take(), (Log{"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear",
                           "A.viewDidAppear"}));
    // The popped screen is removed through a deferred delete, so those events must be flushed
    // before the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popped.isNull()) << "a popped screen goes away";
    EXPECT_FALSE(navigation->popViewController(true)) << "the root stays";
}

TEST_F(NavigationTest, PopToRootSkipsTheScreensInBetween)
{
    auto *navigation = new NavigationController(screen(QStringLiteral("Root")));
    showInWindow(navigation);
    // Unanimated pushes complete at once; take() then clears their calls so only the pop to root
    // is checked.
    navigation->pushViewController(screen(QStringLiteral("Rules")), false);
    navigation->pushViewController(screen(QStringLiteral("Text")), false);
    take();
    navigation->popToRootViewController(true);
    settle();
    // Rules, in between, gets no calls: only the top screen and the root take part in the
    // transition.
    EXPECT_EQ(take(), (Log{"Text.viewWillDisappear", "Root.viewWillAppear", "Text.viewDidDisappear",
                           "Root.viewDidAppear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

TEST_F(NavigationTest, ATransitionAskedForDuringAnotherFinishesTheFirst)
{
    auto *navigation = new NavigationController(screen(QStringLiteral("A")));
    showInWindow(navigation);
    // This second push arrives while the first still animates; the first is completed, so the
    // stack ends as A, B, C with only C appeared.
    navigation->pushViewController(screen(QStringLiteral("B")), true);
    navigation->pushViewController(screen(QStringLiteral("C")), true);
    settle();
    const QStringList names = [&] {
        QStringList list;
        for (ViewController *c : navigation->viewControllers())
            list << c->objectName();
        return list;
    }();
    EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(navigation->topViewController()->isAppeared());
    EXPECT_FALSE(navigation->viewControllers().at(1)->isAppeared());
}

TEST_F(NavigationTest, FullScreenPresentationCoversTheStackAndDismissalUncoversIt)
{
    auto *navigation = new NavigationController(screen(QStringLiteral("Menu")));
    showInWindow(navigation);
    auto *game = screen(QStringLiteral("Game"));
    navigation->pushViewController(game, false);
    take();

    auto *prompt = screen(QStringLiteral("Prompt"));
    prompt->setModalTransitionStyle(ViewController::ModalTransitionStyle::CrossDissolve);
    bool presented = false;
    // Presented from Game, which sits inside the navigation controller.
    game->present(prompt, true, [&] { presented = true; });
    EXPECT_EQ(prompt->presentingViewController(), navigation)
        << "presented from the outermost container";
    EXPECT_EQ(navigation->visibleViewController(), prompt);
    // Cross dissolve animates alpha, so halfway through the prompt is partly opaque.
    clock().advance(ViewController::transitionDuration / 2);
    EXPECT_GT(viewAlpha(prompt), 0.0);
    EXPECT_LT(viewAlpha(prompt), 1.0);
    settle();
    EXPECT_TRUE(presented);
    // Full-screen presentation makes the covered Game disappear, and it does so after the prompt
    // has appeared.
    EXPECT_EQ(take(), (Log{"Prompt.viewDidLoad", "Game.viewWillDisappear", "Prompt.viewWillAppear",
                           "Prompt.viewDidLayoutSubviews", "Prompt.viewDidAppear",
                           "Game.viewDidDisappear"}));
    // Full screen means the prompt fills the whole rect of its window.
    EXPECT_EQ(prompt->geometry(), prompt->window()->rect());

    bool dismissed = false;
    prompt->dismiss(true, [&] { dismissed = true; });
    settle();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(take(), (Log{"Prompt.viewWillDisappear", "Game.viewWillAppear",
                           "Prompt.viewDidDisappear", "Game.viewDidAppear"}));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_TRUE(game->isVisible());
}

TEST_F(NavigationTest, OnlyOneScreenIsPresentedAtATime)
{
    auto *root = screen(QStringLiteral("Root"));
    showInWindow(root);
    root->present(screen(QStringLiteral("First")), false);
    QPointer<ViewController> second(screen(QStringLiteral("Second")));
    // A present while another screen is already presented is refused, and the refused screen is
    // deleted; the flushed deferred delete and the QPointer show this.
    root->present(second, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(root->presentedViewController()->objectName(), QStringLiteral("First"));
}

TEST_F(NavigationTest, TapsDuringATransitionAreSwallowed)
{
    auto *navigation = new NavigationController(screen(QStringLiteral("A")));
    Window *window = showInWindow(navigation);
    navigation->pushViewController(screen(QStringLiteral("B")), true);
    // Mid-push, the window's centre hits something other than the incoming top screen, which keeps
    // taps from it; after settle the top screen is hit.
    QWidget *hit = window->childAt(window->width() / 2, window->height() / 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(qobject_cast<ViewController *>(hit), navigation->topViewController());
    settle();
    EXPECT_EQ(window->childAt(window->width() / 2, window->height() / 2),
              navigation->topViewController());
}

TEST_F(NavigationTest, OverlaysStayAboveScreensPushedLater)
{
    auto *navigation = new NavigationController(screen(QStringLiteral("Menu")));
    Window *window = showInWindow(navigation);
    auto *prompt = new View;
    prompt->setGeometry(20, 200, 300, 300);
    navigation->addOverlayView(prompt);
    navigation->pushViewController(screen(QStringLiteral("Game")), false);
    // Point (100, 300) lies inside the overlay's rect of 20 to 320 by 200 to 500, so the overlay
    // is still hit after the later push.
    EXPECT_EQ(window->childAt(100, 300), prompt);
}

TEST_F(NavigationTest, StoryboardsCreateScreensByIdentifier)
{
    Storyboard &main = Storyboard::named(QStringLiteral("Main"));
    // Factories are registered per identifier; a created screen records its storyboard and
    // identifier.
    main.registerViewController(QStringLiteral("gameViewController"),
                                [this] { return screen(QStringLiteral("Game")); });
    // The test owns the created screens through unique_ptr, since they are never shown in a
    // window.
    std::unique_ptr<ViewController> game(
        main.instantiateViewController(QStringLiteral("gameViewController")));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->storyboard(), &main);
    EXPECT_EQ(game->storyboardIdentifier(), QStringLiteral("gameViewController"));
    EXPECT_FALSE(game->isViewLoaded()) << "the view loads when it is first needed";
    // An unknown identifier, and a storyboard with no initial screen set, both give null.
    EXPECT_EQ(main.instantiateViewController(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(main.instantiateInitialViewController(), nullptr);
    main.registerViewController<NavigationController>(QStringLiteral("navigationController"));
    main.setInitialViewController(QStringLiteral("navigationController"));
    std::unique_ptr<ViewController> root(main.instantiateInitialViewController());
    ASSERT_NE(qobject_cast<NavigationController *>(root.get()), nullptr);
    EXPECT_EQ(root->storyboard(), &main);
    // relaunch() drops the named storyboards' registrations, as a fresh process would start with
    // none.
    relaunch();
    EXPECT_FALSE(
        Storyboard::named(QStringLiteral("Main")).contains(QStringLiteral("gameViewController")));
}

TEST_F(NavigationTest, TheWindowTakesTheDeviceSizeAndIsTheKeyWindow)
{
    // The model fixes the window size: this model gives 375 by 667, which the window and its root
    // both take.
    Device::current().setModel(QStringLiteral("iPhone SE (2nd generation)"));
    Window *window = showInWindow(screen(QStringLiteral("Root")));
    EXPECT_EQ(window->size(), QSize(375, 667));
    EXPECT_EQ(Window::keyWindow(), window);
    EXPECT_EQ(window->rootViewController()->geometry(), window->rect());
}

} // namespace
} // namespace vexlo::testing

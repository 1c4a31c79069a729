/*
 * Keeps a stack of screens as guarded pointers, each a child of this controller and sized to it.
 * Push and pop first finish any running transition, update the stack, then call transit, which
 * orders the widgets, sends appearance calls only while the stack is on screen, and either
 * finishes at once or slides the two screens under a touch shield. The finishing step hides the
 * old screen, resets positions, ends appearance calls and deletes removed screens later. Overlays
 * are kept above the screens and the shield above them.
 */
#include "screens/NavigationController.h"

#include "screens/Window.h"
#include "views/Animation.h"

#include <cmath>

namespace vexlo {
namespace {

// How far the screen underneath moves while the new one slides over it.
constexpr double underlap = 0.3;

} // namespace

NavigationController::NavigationController(ViewController *root, QWidget *parent)
    : ViewController(parent)
{
    setObjectName(QStringLiteral("navigationController"));
    if (root) {
        // The root is adopted hidden and is not loaded here; viewWillAppear shows it when the
        // stack appears.
        adopt(root);
        stack.append(root);
    }
}

void NavigationController::adopt(ViewController *controller)
{
    controller->setParent(this);
    controller->container = this;
    controller->setGeometry(rect());
    controller->hide();
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> list;
    // Screens deleted elsewhere leave null guards, which are skipped, so the list holds only live
    // screens.
    for (const auto &c : stack)
        if (c)
            list.append(c);
    return list;
}

ViewController *NavigationController::rootViewController() const
{
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.first();
}

ViewController *NavigationController::topViewController() const
{
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *shown = presentedViewController();
    // Follows the chain of presentations to the last one, which is what is on top.
    while (shown && shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown ? shown : topViewController();
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // A screen that is already in the stack is not pushed twice.
    if (!controller || viewControllers().contains(controller))
        return;
    // Settling a running transition first makes topViewController the real top before the new
    // screen joins.
    finishTransition();
    ViewController *from = topViewController();
    adopt(controller);
    controller->loadViewIfNeeded();
    stack.append(controller);
    transit(from, controller, true, animated, {});
}

bool NavigationController::popViewController(bool animated)
{
    finishTransition();
    const auto list = viewControllers();
    if (list.size() < 2)
        return false;
    ViewController *from = list.last();
    stack.removeLast();
    // The popped screen goes in the removed list so it is deleted once it has slid out.
    transit(from, list.at(list.size() - 2), false, animated, {from});
    return true;
}

void NavigationController::popToRootViewController(bool animated)
{
    finishTransition();
    const auto list = viewControllers();
    if (list.size() < 2)
        return;
    // Every screen above the root is removed, the top one included, while only the top one is
    // animated away.
    QList<ViewController *> removed = list.mid(1);
    stack = {list.first()};
    // The screens in between leave without ever showing again.
    for (ViewController *middle : list.mid(1, list.size() - 2))
        middle->hide();
    transit(list.last(), list.first(), false, animated, removed);
}

void NavigationController::transit(ViewController *from, ViewController *to, bool forward,
                                   bool animated, QList<ViewController *> removed)
{
    // Appearance calls belong to a stack that is on screen; one that is not yet shown
    // gives its top screen its calls when it appears.
    const bool appearedNow = isAppeared();
    if (appearedNow) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    // Forward raises the new screen over the old; back puts it just under the one leaving, so that
    // screen slides off over it.
    to->setGeometry(rect());
    if (forward)
        to->raise();
    else if (from)
        to->stackUnder(from);
    to->show();
    raiseOverlays();

    // Screens may be deleted while the animation runs, so the callbacks use guards rather than raw
    // pointers.
    QPointer<ViewController> fromGuard(from);
    QPointer<ViewController> toGuard(to);
    QList<QPointer<ViewController>> gone;
    for (ViewController *c : removed)
        gone.append(c);
    auto done = [this, fromGuard, toGuard, gone, appearedNow](bool) {
        delete shieldWidget.data();
        if (toGuard)
            toGuard->move(0, 0);
        if (fromGuard) {
            fromGuard->hide();
            fromGuard->move(0, 0);
        }
        if (appearedNow) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        for (const auto &c : gone)
            if (c)
                c->deleteLater();
    };
    // Without animation, off screen, or with nothing to slide from, the transition ends at once.
    if (!animated || !appearedNow || !from) {
        done(true);
        return;
    }
    shieldWidget = makeTouchShield(this);
    const int width = this->width();
    // With a width of 400, a push starts the new screen at x 400 and a pop starts it at x -120.
    to->move(forward ? width : -int(std::lround(underlap * width)), 0);
    AnimationOptions options;
    options.duration = transitionDuration;
    transition = Animation::start(
        this, options,
        [fromGuard, toGuard, forward, width](double p) {
            // Forward: the new screen comes in from the right edge over the old one;
            // back: the top screen leaves to the right, uncovering the one beneath.
            const double in = forward ? 1.0 - p : -underlap * (1.0 - p);
            const double out = forward ? -underlap * p : p;
            if (toGuard)
                toGuard->move(int(std::lround(in * width)), 0);
            if (fromGuard)
                fromGuard->move(int(std::lround(out * width)), 0);
        },
        done, "navigation");
}

void NavigationController::finishTransition()
{
    if (transition)
        transition->finish();
}

void NavigationController::addOverlayView(QWidget *view)
{
    if (!view)
        return;
    view->setParent(this);
    overlays.append(view);
    view->show();
    raiseOverlays();
    if (Window *shown = Window::of(this))
        shown->shownScreenChanged();
    // The window is told again when the overlay is destroyed.
    connect(view, &QObject::destroyed, this, [this] {
        if (Window *shown = Window::of(this))
            shown->shownScreenChanged();
    });
}

void NavigationController::raiseOverlays()
{
    overlays.removeAll(nullptr);
    for (const auto &view : overlays)
        view->raise();
    if (shieldWidget)
        shieldWidget->raise();
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (ViewController *top = topViewController()) {
        top->beginAppearanceTransition(true, animated);
        top->show();
    }
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // A transition that is still running is settled before the top screen begins to disappear.
    finishTransition();
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // A resize in mid-slide jumps the transition to its end, so every screen takes the new size at
    // position 0.
    if (isTransitioning())
        finishTransition();
    for (ViewController *c : viewControllers())
        c->resize(size());
    if (shieldWidget)
        shieldWidget->setGeometry(rect());
}

} // namespace vexlo

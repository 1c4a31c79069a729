/*
 * Runs a screen's life cycle: it builds the view on first need, turns begin/end transition pairs
 * into exactly one will-call and one did-call per change, and presents or dismisses screens over
 * the window with a slide or fade. The `presented`/`presenting` pointers link each presenter to
 * the screen over it, and `container` links a child to its container. A running animation is kept
 * in `presentationAnimation` so that `finishPresentationTransition` can jump it to its end before
 * another present or dismiss changes the links. While a transition runs, a touch shield over the
 * host takes every mouse event.
 */
#include "screens/ViewController.h"

#include "core/Environment.h"
#include "core/Logging.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "views/Animation.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

namespace vexlo {
namespace {

// A transparent child laid over its host's whole rectangle and raised above the other children, so
// taps during a transition never reach the screens beneath.
class TouchShield final : public QWidget
{
public:
    explicit TouchShield(QWidget *host) : QWidget(host)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(host->rect());
        raise();
        show();
    }

protected:
    // Accepting the event keeps it from passing on to the host and the widgets under the shield.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

// An empty completion is dropped; any other one is passed to the scheduler's `async` instead of
// being called inside the caller.
void runLater(std::function<void()> completion)
{
    if (completion)
        Environment::current().scheduler().async(std::move(completion));
}

} // namespace

QPalette lightPalette()
{
    QPalette palette;
    const QColor text(Qt::black);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF2, 0xF2, 0xF7));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0xF2, 0xF2, 0xF7));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x3C, 0x3C, 0x43, 0x4C));
    palette.setColor(QPalette::Link, QColor(0x00, 0x7A, 0xFF));
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x3C, 0x3C, 0x43, 0x4C));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x3C, 0x3C, 0x43, 0x4C));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x3C, 0x3C, 0x43, 0x4C));
    return palette;
}

QWidget *makeTouchShield(QWidget *host)
{
    return new TouchShield(host);
}

ViewController::ViewController(QWidget *parent) : View(parent)
{
    setBackgroundColor(Qt::white);
}

// The shield's parent is the presentation host, not this screen, so it would outlive this screen
// unless it is deleted here.
ViewController::~ViewController()
{
    if (presentationHost)
        presentationHost->removeEventFilter(this);
    delete shield.data();
}

void ViewController::loadViewIfNeeded()
{
    if (loaded)
        return;
    // The flag is set before `viewDidLoad` runs, so a call made from inside it (a layout, say)
    // returns at once instead of loading the view again.
    loaded = true;
    viewDidLoad();
}

NavigationController *ViewController::navigationController() const
{
    // The walk begins at the container, not at this screen, so a navigation controller that asks
    // gets the stack that encloses it, not itself.
    for (ViewController *c = container; c; c = c->container)
        if (auto *navigation = qobject_cast<NavigationController *>(c))
            return navigation;
    return nullptr;
}

void ViewController::forceLightAppearance()
{
    lightForced = true;
    setPalette(lightPalette());
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

// A second begin in the same direction does nothing. For example, with the state at Appeared,
// `begin(true)` returns without a call. `animated` is kept so that `endAppearanceTransition` can
// pass it on to the did-call.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    transitionAnimated = animated;
    if (appearing) {
        if (appearance == AppearanceState::Appeared || appearance == AppearanceState::Appearing)
            return;
        // The view is loaded first so that `viewWillAppear` sees the children that `viewDidLoad`
        // built.
        loadViewIfNeeded();
        appearance = AppearanceState::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance == AppearanceState::Disappeared ||
            appearance == AppearanceState::Disappearing)
            return;
        appearance = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
}

// This completes whichever direction is pending. When nothing is pending it makes no did-call, but
// it still tells the window that what it shows may have changed.
void ViewController::endAppearanceTransition()
{
    if (appearance == AppearanceState::Appearing) {
        appearance = AppearanceState::Appeared;
        viewDidAppear(transitionAnimated);
    } else if (appearance == AppearanceState::Disappearing) {
        appearance = AppearanceState::Disappeared;
        viewDidDisappear(transitionAnimated);
    }
    if (Window *shown = Window::of(this))
        shown->shownScreenChanged();
}

void ViewController::layoutSubviews()
{
    loadViewIfNeeded();
    viewWillLayoutSubviews();
    viewDidLayoutSubviews();
}

void ViewController::showEvent(QShowEvent *event)
{
    View::showEvent(event);
    // A screen that is itself the window appears with it; screens inside containers are
    // driven by their containers.
    if (isWindow() && !event->spontaneous() && appearance == AppearanceState::Disappeared) {
        // Begin and end run back to back, so a top-level screen gets both calls at once, with
        // animated false.
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

void ViewController::hideEvent(QHideEvent *event)
{
    View::hideEvent(event);
    if (isWindow() && !event->spontaneous() && appearance == AppearanceState::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A presented screen covers its host window whatever size the window takes.
    if (watched == presentationHost && event->type() == QEvent::Resize)
        setGeometry(presentationHost->rect());
    return View::eventFilter(watched, event);
}

// Tab handling applies only to a presented screen that can take focus. Other screens use the base
// behaviour.
bool ViewController::focusNextPrevChild(bool next)
{
    if (!presenting || focusPolicy() == Qt::NoFocus)
        return View::focusNextPrevChild(next);
    // Tab cycles through this screen's own controls: what lies beneath is out of reach.
    QList<QWidget *> chain;
    // The loop follows the window's focus chain from this screen until it comes back round. It
    // keeps only visible, enabled descendants that accept Tab.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    if (chain.isEmpty())
        return true;
    const int count = int(chain.size());
    const int current = int(chain.indexOf(window()->focusWidget()));
    // The index wraps. With count 3, Tab from index 2 gives (2+1+3)%3 = 0, and Backtab from index
    // 0 gives (0-1+3)%3 = 2. When the focus lies outside the chain (index -1), the first or last
    // control is chosen.
    const int target =
        current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : -1) + count) % count;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ViewController::present(ViewController *controller, bool animated,
                             std::function<void()> completion)
{
    // A null controller is ignored, and its completion never runs.
    if (!controller)
        return;
    ViewController *presenter = this;
    // The walk climbs to the outermost container, which becomes the presenter.
    while (presenter->container)
        presenter = presenter->container;
    // Running transitions are settled first, so that a dismissal still in flight has cleared
    // `presented` before the check below.
    presenter->finishPresentationTransition();
    if (presenter->presented) {
        qCWarning(lcScreens).noquote() << "A screen that already presents another cannot present"
                             << controller->metaObject()->className();
        // Ownership was taken, so the refused controller is deleted. Its completion is not called.
        controller->deleteLater();
        return;
    }

    QWidget *host = presenter->window();
    presenter->presented = controller;
    controller->presenting = presenter;
    controller->presentationHost = host;
    controller->setParent(host);
    controller->setGeometry(host->rect());
    host->installEventFilter(controller);
    controller->loadViewIfNeeded();

    // Only FullScreen makes the presenter disappear. With OverFullScreen the presenter stays
    // appeared beneath.
    const bool covers = controller->presentationStyle == ModalPresentationStyle::FullScreen;
    // Appearance calls run only when the presenter is on screen. Otherwise the presented screen is
    // shown but stays in the Disappeared state.
    const bool onScreen = presenter->appearance == AppearanceState::Appeared;
    if (covers && onScreen)
        presenter->beginAppearanceTransition(false, animated);
    if (onScreen)
        controller->beginAppearanceTransition(true, animated);
    controller->raise();
    controller->show();

    const bool slides = controller->transitionStyle == ModalTransitionStyle::CoverVertical;
    // The completion may run after either screen has been deleted, so both are held through
    // QPointer.
    QPointer<ViewController> self(controller);
    QPointer<ViewController> under(presenter);
    // The position and alpha are reset here, so the end state is the same whether or not the
    // transition was animated. The presented screen's did-call comes before the presenter's.
    auto done = [self, under, covers, onScreen, completion = std::move(completion)](bool) {
        if (self) {
            delete self->shield.data();
            self->move(0, 0);
            setViewAlpha(self, 1.0);
            if (onScreen) {
                self->endAppearanceTransition();
                if (self->focusPolicy() != Qt::NoFocus && self->isAppeared()) {
                    QWidget *focus = self->window()->focusWidget();
                    // The widget is remembered only if it lies outside this screen, so
                    // `finishDismissal` can give the focus back to it.
                    if (focus && focus != self.data() && !self->isAncestorOf(focus))
                        self->focusBeforePresentation = focus;
                    self->setFocus(Qt::OtherFocusReason);
                }
            }
        }
        if (under && covers) {
            if (onScreen)
                under->endAppearanceTransition();
            // The covered screen leaves the window, unless it is the window.
            if (!under->isWindow() && self && self->presenting == under)
                under->hide();
        }
        if (completion)
            completion();
    };
    // Without an animation, `done` runs at once, so the completion runs before `present` returns.
    if (!animated || !onScreen) {
        done(true);
        return;
    }
    controller->shield = makeTouchShield(host);
    if (slides)
        controller->move(0, host->height());
    else
        setViewAlpha(controller, 0.0);
    AnimationOptions options;
    options.duration = transitionDuration;
    const int height = host->height();
    controller->presentationAnimation = Animation::start(
        controller, options,
        [self, slides, height](double p) {
            if (!self)
                return;
            if (slides)
                self->move(0, int(std::lround(height * (1.0 - p))));
            else
                setViewAlpha(self, p);
        },
        std::move(done), "presentation");
}

void ViewController::finishPresentationTransition()
{
    if (presentationAnimation)
        presentationAnimation->finish();
    if (presented && presented->presentationAnimation)
        presented->presentationAnimation->finish();
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    ViewController *presenter = nullptr;
    ViewController *target = nullptr;
    if (presented) {
        presenter = this;
        target = presented;
    } else if (presenting) {
        presenter = presenting;
        target = this;
    } else {
        runLater(std::move(completion));
        return;
    }
    // Both sides are settled so that their links are final before the chain is taken apart.
    presenter->finishPresentationTransition();
    target->finishPresentationTransition();
    // Screens presented above the target go with it, without their own transitions.
    while (ViewController *top = target->presented) {
        ViewController *last = top;
        while (last->presented)
            last = last->presented;
        ViewController *below = last->presenting;
        last->beginAppearanceTransition(false, false);
        last->endAppearanceTransition();
        below->presented = nullptr;
        last->presenting = nullptr;
        last->hide();
        last->deleteLater();
    }

    const bool covers = target->presentationStyle == ModalPresentationStyle::FullScreen;
    const bool onScreen = target->appearance == AppearanceState::Appeared;
    if (onScreen)
        target->beginAppearanceTransition(false, animated);
    // The presenter was hidden when it was covered, so it is shown again. The target is raised so
    // it stays above the presenter while it leaves.
    if (covers) {
        if (onScreen)
            presenter->beginAppearanceTransition(true, animated);
        presenter->show();
        target->raise();
    }
    if (!animated || !onScreen) {
        // The presenter gets its did-appear call only if it was covered and the target was on
        // screen.
        presenter->finishDismissal(target, covers && onScreen, std::move(completion));
        return;
    }
    // The fallback is the target's window when the host has gone.
    QWidget *host = target->presentationHost ? target->presentationHost.data() : target->window();
    target->shield = makeTouchShield(host);
    const bool slides = target->transitionStyle == ModalTransitionStyle::CoverVertical;
    const int height = host->height();
    QPointer<ViewController> self(target);
    QPointer<ViewController> under(presenter);
    AnimationOptions options;
    options.duration = transitionDuration;
    target->presentationAnimation = Animation::start(
        target, options,
        [self, slides, height](double p) {
            if (!self)
                return;
            // The slide runs the other way: y = height * p, so p = 1 puts the screen just below
            // the host.
            if (slides)
                self->move(0, int(std::lround(height * p)));
            else
                setViewAlpha(self, 1.0 - p);
        },
        [self, under, covers, completion = std::move(completion)](bool) mutable {
            // If either screen is gone, nothing more happens, and the completion is not called.
            if (under && self)
                under->finishDismissal(self, covers, std::move(completion));
        },
        "presentation");
}

// Runs on the presenter. The target's did-disappear comes before the presenter's did-appear, and
// only after those are the links cleared.
void ViewController::finishDismissal(ViewController *target, bool covers,
                                     std::function<void()> completion)
{
    delete target->shield.data();
    target->endAppearanceTransition();
    if (covers)
        endAppearanceTransition();
    // Back to the widget that had the focus, unless the screen beneath took it meanwhile.
    QWidget *focus = target->window()->focusWidget();
    // The focus goes back only if it is nowhere, or still inside the screen that is leaving.
    if (target->focusBeforePresentation && target->focusBeforePresentation->isVisible() &&
        (!focus || focus == target || target->isAncestorOf(focus)))
        target->focusBeforePresentation->setFocus(Qt::OtherFocusReason);
    presented = nullptr;
    target->presenting = nullptr;
    if (target->presentationHost)
        target->presentationHost->removeEventFilter(target);
    target->hide();
    target->deleteLater();
    // The window is told only after the links are cleared, so `topmostViewController` no longer
    // reaches the dismissed screen.
    if (Window *shown = Window::of(this))
        shown->shownScreenChanged();
    if (completion)
        completion();
}

} // namespace vexlo

#pragma once

#include "screens/ViewController.h"

#include <QList>
#include <QPointer>

namespace vexlo {

// The navigation stack: one screen visible at a time, the others beneath it. Pushing
// slides the new screen in from the right over the old one; popping slides it back out.
// A push or pop asked for while another runs first jumps that one to its end. Views laid
// over the stack (`addOverlayView`) stay above every screen pushed later.
class NavigationController : public ViewController
{
    Q_OBJECT

public:
    explicit NavigationController(ViewController *root = nullptr, QWidget *parent = nullptr);

    // Takes ownership of the screen and shows it on top; on an empty stack it becomes the
    // root (a stack made by a storyboard starts empty).
    void pushViewController(ViewController *controller, bool animated);
    // Removes the top screen (deleted once it has gone); false when only the root is left.
    bool popViewController(bool animated);
    // Removes every screen above the root; the ones in between go without appearance calls.
    void popToRootViewController(bool animated);

    QList<ViewController *> viewControllers() const;
    ViewController *rootViewController() const;
    ViewController *topViewController() const;
    // The screen the user sees: one presented over the stack, else the top screen.
    ViewController *visibleViewController() const;

    // Lays `view` over the screens (it becomes a child of the stack, above every screen).
    void addOverlayView(QWidget *view);

    bool isTransitioning() const { return transition != nullptr; }
    // Jumps a running push or pop to its end.
    void finishTransition();

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void adopt(ViewController *controller);
    void transit(ViewController *from, ViewController *to, bool forward, bool animated,
                 QList<ViewController *> removed);
    void raiseOverlays();

    QList<QPointer<ViewController>> stack;
    QList<QPointer<QWidget>> overlays;
    QPointer<Animation> transition;
    QPointer<QWidget> shieldWidget;
};

} // namespace vexlo

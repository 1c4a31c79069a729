#pragma once

#include "views/Animation.h"
#include "views/View.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

namespace vexlo {

class NavigationController;
class Storyboard;

// A screen. Subclasses build their children in `viewDidLoad` (called once, before the
// screen is first shown or laid out), place them in `viewDidLayoutSubviews` (every layout
// pass) and react to `viewWillAppear` / `viewDidAppear` / `viewWillDisappear` /
// `viewDidDisappear`, which the containers call as the phone does:
//
//   push B over A:     B.viewDidLoad, A.viewWillDisappear, B.viewWillAppear,
//                      B.viewDidLayoutSubviews, A.viewDidDisappear, B.viewDidAppear
//   present B from A:  B.viewDidLoad, A.viewWillDisappear, B.viewWillAppear,
//   (full screen)      B.viewDidLayoutSubviews, B.viewDidAppear, A.viewDidDisappear
//
// A screen presented over the full screen leaves the one beneath it appeared. Screens are
// owned by their container; a popped or dismissed screen is deleted once it has gone.
//
// A presented screen that takes the keyboard focus (a focus policy other than NoFocus)
// takes it once it has appeared, keeps Tab among its own controls, and gives the focus back
// to the widget that had it when it is dismissed.
class ViewController : public View
{
    Q_OBJECT

public:
    enum class ModalPresentationStyle
    {
        FullScreen,
        OverFullScreen
    };
    enum class ModalTransitionStyle
    {
        CoverVertical,
        CrossDissolve
    };
    enum class AppearanceState
    {
        Disappeared,
        Appearing,
        Appeared,
        Disappearing
    };

    // How long pushes, pops, presentations and dismissals take when animated.
    static constexpr double transitionDuration = 0.35;

    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    // Runs `viewDidLoad` unless it has run.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded; }

    // The navigation stack this screen is on, or the nearest one above it.
    NavigationController *navigationController() const;
    // The container screen this one is a child of (not the one it was presented from).
    ViewController *parentViewController() const { return container; }
    // The screen this one was presented from, and the one it presents.
    ViewController *presentingViewController() const { return presenting; }
    ViewController *presentedViewController() const { return presented; }

    // Presents `controller` over the window, taking ownership of it. Presenting from a
    // screen inside a container presents from the outermost container, as the phone does.
    // A screen already presenting another refuses (with a warning) and deletes `controller`.
    void present(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents, or else this screen itself when it was
    // presented; the completion runs once it has gone (at once when there is nothing).
    void dismiss(bool animated, std::function<void()> completion = {});

    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle = style; }

    // The storyboard this screen was created from, and its identifier there.
    Storyboard *storyboard() const { return sourceStoryboard; }
    const QString &storyboardIdentifier() const { return identifier; }

    // Keeps this screen and its children in the light look, whatever the system's setting.
    void forceLightAppearance();
    bool isLightAppearanceForced() const { return lightForced; }

    // The part of the screen a group reads from across the room, in the window's points,
    // when the screen has one and nothing lies over it: the desktop window can show it
    // alone, enlarged (its close-up). None by default.
    virtual std::optional<QRectF> closeUpArea() const { return std::nullopt; }

    AppearanceState appearanceState() const { return appearance; }
    bool isAppeared() const { return appearance == AppearanceState::Appeared; }

    // Used by containers to drive a child's appearance calls.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Jumps a running presentation or dismissal to its end.
    void finishPresentationTransition();

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    void layoutSubviews() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class NavigationController;
    friend class Storyboard;

    void finishDismissal(ViewController *target, bool covers, std::function<void()> completion);

    bool loaded = false;
    bool lightForced = false;
    bool transitionAnimated = false;
    AppearanceState appearance = AppearanceState::Disappeared;
    ModalPresentationStyle presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle = ModalTransitionStyle::CoverVertical;
    QPointer<ViewController> container;
    QPointer<ViewController> presenting;
    QPointer<ViewController> presented;
    QPointer<QWidget> presentationHost;
    QPointer<Animation> presentationAnimation;
    QPointer<QWidget> shield;
    QPointer<QWidget> focusBeforePresentation;
    Storyboard *sourceStoryboard = nullptr;
    QString identifier;
};

// The palette of the light look that screens are kept in.
QPalette lightPalette();
// A transparent widget over `host` that swallows taps while a transition runs.
QWidget *makeTouchShield(QWidget *host);

} // namespace vexlo

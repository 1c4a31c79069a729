/*
 * Keeps the rate-prompt state for the whole app: a per-session count of statements played beside a
 * lifetime count in the settings, and the one prompt that may be on screen. `startPlaySession`
 * resets the session, `countTaskPlayed` adds to both counts, and `showRateViewIfNeeded` checks
 * `needShowRateView` before building the prompt over the key window's root screen. The prompt's
 * remind-later hook goes through `hideRateView` to a queued fade-out, and its star hook goes
 * through `rateViewDidSelectStar`, which may open the review page first. `rateView` is the state
 * these share; while it is set, no second prompt is built.
 */
#include "prompts/CommonData.h"

#include "core/Environment.h"
#include "core/Lifetime.h"
#include "prompts/RateAppView.h"
#include "screens/Links.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "ui/ScreenGlobals.h"
#include "views/Animation.h"

namespace vexlo {

CommonData::CommonData() = default;

CommonData &CommonData::shared()
{
    return Environment::current().shared<CommonData>();
}

void CommonData::startPlaySession()
{
    countTaskPlayPerSession = 0;
    isNeedRestartSessionToShowRateView = false;
}

void CommonData::countTaskPlayed()
{
    Defaults::setCountTaskPlay(Defaults::countTaskPlay() + 1);
    ++countTaskPlayPerSession;
}

bool CommonData::needShowRateView() const
{
    if (Defaults::isUserRateApp())
        return false;
    if (isNeedRestartSessionToShowRateView)
        return false;
    const qint64 n = countTaskPlayPerSession;
    // The prompt is due when the session count is a whole multiple of 15: for example 15 and 30
    // give true, while 0 and 16 give false.
    return n > 0 && n % statementsPerPrompt == 0;
}

void CommonData::showRateViewIfNeeded()
{
    if (needShowRateView())
        showRateView();
}

void CommonData::showRateView()
{
    if (rateView)
        return;
    // Checked before the prompt is made: a prompt that could not be shown must neither
    // count as shown nor block every later one.
    Window *window = Window::keyWindow();
    ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;

    // The prompt covers the whole screen, from the origin to the screen's width and height.
    auto *view = new RateAppView(QRect(0, 0, int(screenWidth()), int(screenHeight())));
    rateView = view;
    view->laterAction = tiedTo(this, [this] { hideRateView(); });
    view->selectStarAction = tiedTo(this, [this](int star) { rateViewDidSelectStar(star); });

    // Over the navigation stack the prompt stays above screens pushed while it is up.
    if (auto *navigation = qobject_cast<NavigationController *>(root)) {
        navigation->addOverlayView(view);
    } else {
        view->setParent(root);
        view->show();
        view->raise();
    }
    // The prompt starts fully transparent and fades in over 0.15 s.
    view->setAlpha(0.0);
    fade(view, 1.0, fadeDuration);
}

void CommonData::hideRateView()
{
    // The fade-out is queued rather than run at once, so it starts only after the caller's handler
    // has returned.
    Environment::current().scheduler().async(this, [this] { fadeOutRateView(); });
}

void CommonData::fadeOutRateView()
{
    if (!rateView)
        return;
    // A local guarded copy lets the fade's completion tell whether this very view still exists,
    // whatever `rateView` holds by then.
    QPointer<RateAppView> view = rateView;
    // The view goes in any case; what this instance knows of it only while it lives.
    const auto forget = tiedTo(this, [this, view] {
        // Clears only when the stored prompt is still this one or is already gone, so a different
        // prompt stored in the meantime keeps its slot.
        if (rateView == view || !rateView)
            rateView = nullptr;
    });
    // The completion ignores whether the fade finished, so the view is detached and deleted even
    // when the fade was cut short.
    fade(view, 0.0, fadeDuration, [view, forget](bool) {
        if (view) {
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
        }
        forget();
    });
}

void CommonData::rateViewDidSelectStar(int star)
{
    // Marked as rated before the delay starts, so `needShowRateView` returns false from this point
    // on, even if the delayed step never runs.
    Defaults::setIsUserRateApp(true);
    // Stars 4 and 5 open the review page after 1.5 s; stars 1 to 3 only fade the prompt out after
    // 2.0 s.
    const bool review = star >= lowestStoreReviewStar;
    Environment::current().scheduler().after(review ? storeReviewDelay : lowStarDelay, this,
                                             [this, review] {
                                                 if (review)
                                                     openStoreReview();
                                                 fadeOutRateView();
                                             });
}

void CommonData::openStoreReview()
{
    // The address is read from the deployment settings under the `storeReviewLink` key.
    const QString address =
        Environment::current().deployment().string(QLatin1String(storeReviewLinkKey));
    Links::shared().open(address);
}

} // namespace vexlo

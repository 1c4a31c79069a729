#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

namespace vexlo {

class RateAppView;

// The app-wide prompt state: the statements played in the current game session and the
// rate prompt laid over the root screen. The game screen opens a session when it loads
// (`startPlaySession`), counts every statement sent away with the card's next button
// (`countTaskPlayed`) and asks for the prompt whenever a statement card has settled
// (`showRateViewIfNeeded`); the menu asks once, on its first appearance. The prompt is due
// after every 15 statements of a session until the user has picked a star; its
// remind-later button silences it for the rest of the session. A shared instance of the
// environment; everything runs on the main thread.
class CommonData : public QObject
{
public:
    CommonData();
    static CommonData &shared();

    // The rate prompt while it is on screen; null otherwise.
    QPointer<RateAppView> rateView;
    // Statements played since the game screen last loaded.
    qint64 countTaskPlayPerSession = 0;
    // Set by the prompt's remind-later button; blocks the prompt until the next session.
    bool isNeedRestartSessionToShowRateView = false;

    void startPlaySession();
    // One more statement played: the lifetime counter in the settings and the session's.
    void countTaskPlayed();
    bool needShowRateView() const;
    void showRateViewIfNeeded();
    // Lays a new prompt over the whole screen of the key window's root screen and fades it
    // in; does nothing while one is up, or when there is no key window or root screen.
    void showRateView();
    // Fades the prompt out and discards it, on the main queue.
    void hideRateView();
    // The prompt's star hook: the user has rated for good; a high star opens the review page
    // 1.5 s later, and the prompt fades out after 1.5 s (high) or 2.0 s (low).
    void rateViewDidSelectStar(int star);
    // Opens the deployment's `storeReviewLink`; an address that does not parse is not opened.
    void openStoreReview();

    static constexpr qint64 statementsPerPrompt = 15;
    static constexpr int lowestStoreReviewStar = 4;
    static constexpr double fadeDuration = 0.15;
    static constexpr double storeReviewDelay = 1.5;
    static constexpr double lowStarDelay = 2.0;
    static constexpr const char *storeReviewLinkKey = "storeReviewLink";

private:
    void fadeOutRateView();
};

} // namespace vexlo

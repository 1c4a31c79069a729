#pragma once

#include "app/CardSharing.h"
#include "app/QtTranslations.h"
#include "screens/TrackingAuthorization.h"
#include "screens/Window.h"
#include "services/PushMessagingClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace vexlo {

class CardTextFit;
class Window;

// The program's entry into the game: the launch sequence that prepares settings, services
// and content before the first screen, the tracking question on every activation, and the
// callbacks of the push messaging service and of the notification centre.
class AppDelegate : public QObject, public PushMessagingDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    static const QString gcmMessageIDKey;
    static constexpr double trackingQuestionDelaySeconds = 0.5;

    // Runs the launch sequence; always true.
    bool launchApplication();
    // Creates the window with the main storyboard's root screen on a navigation stack and
    // shows it, on the desktop where it was last (fullscreen when asked for); `beforeShowing`
    // runs once they are made, before the screen lays out its text.
    void showMainWindow(const std::function<void()> &beforeShowing = {});
    Window *window() const { return mainWindow; }
    // Sharing the player's own cards in that window: a card file dropped on it, or given
    // by a later start, comes to the import's confirmation.
    CardSharing &cardSharing() { return sharing; }
    // Qt's own texts in the interface language.
    QtTranslations &qtTranslations() { return qtTexts; }

    // Every time the application becomes active: asks the tracking question while it is
    // undetermined.
    void requestTrackingIfNeeded();
    void applyTrackingStatus(TrackingAuthorization::Status status);

    void didReceiveRegistrationToken(const QString &token) override;
    void didReceiveRemoteNotification(const QVariantMap &payload);
    void didFailToRegisterForRemoteNotifications(const QString &errorDescription);
    // A notification arriving in the foreground is printed and not shown.
    void willPresentNotification(const QVariantMap &payload, const std::function<void(bool show)> &completion);
    void didReceiveNotificationResponse(const QVariantMap &payload, const std::function<void()> &completion);

    // The crash reporter takes over fatal signals for the whole process; tests of the
    // launch sequence leave it out.
    bool installsCrashReporter = true;
    // The window opens fullscreen (the --fullscreen option).
    bool startsFullScreen = false;

private:
    void prepareSession();
    void followInterfaceLanguage();
    void prepareContent();
    void printMessage(const QVariantMap &payload) const;
    void rememberWindowPlace();
    // The editor's Import and Export, and imported cards held to the game's card.
    void shareOwnCards();

    QPointer<Window> mainWindow;
    CardSharing sharing;
    QtTranslations qtTexts;
    // Measures imported cards on the game's card, as the editor measures the player's.
    std::unique_ptr<CardTextFit> cardFit;
};

// Registers every screen of the storyboard "Main".
void registerMainStoryboard();
inline const QString mainRootIdentifier = QStringLiteral("menuViewController");

} // namespace vexlo

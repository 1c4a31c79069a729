#pragma once

#include "screens/ViewController.h"
#include "views/Button.h"
#include "views/FittingLabel.h"

#include <QPointer>
#include <QString>

namespace vexlo {

// The screen that explains why the game would like to send notifications, with an allow
// button and a close button, presented over the root screen when the remote switch asks
// for it. The static operations are the whole permission flow that the game screen starts
// at its first appearance: the explanation screen or the system's question straight away,
// the registration for remote notifications, and a refusal that is remembered for good.
// Children: "centerView", "closeButton", "titleLabel", "subTitleLabel", "allowButton".
// Keys: Return allows, Escape closes.
class NotificationViewController : public ViewController
{
    Q_OBJECT

public:
    explicit NotificationViewController(QWidget *parent = nullptr);

    QPointer<View> centerView;
    QPointer<Button> closeButton;
    QPointer<FittingLabel> titleLabel;
    QPointer<FittingLabel> subTitleLabel;
    QPointer<Button> allowButton;

    // Settings key, true once the user has refused the question asked from the allow button.
    static const QString keyNotificationPermissionWasRequested;
    static inline const QString viewControllerIdentifier =
        QStringLiteral("notificationViewController");

    // Stops when the game is registered for remote notifications or a refusal is stored;
    // otherwise presents this screen (remote switch on) or asks the system directly.
    static void askNotificationPermissionIfNeeded();
    // Creates the screen from the key window's root screen's storyboard and presents it
    // full screen with a cross-dissolve; nothing without a key window, root or storyboard.
    static void presentNotificationViewController();
    // Asks for badges, sounds and alerts (the answer goes to the handler below) and registers
    // for remote notifications.
    static void requestNotificationAuthorization();
    // Granted: registers. First refusal: stores it. An error or a later refusal: opens the
    // game's page in the system settings.
    static void handleNotificationAuthorizationResult(bool granted, const QString &error);
    // Opens the game's page in the system settings and prints whether it opened.
    static void openAppSettings();

    void closeButtonPress();
    void allowButtonPress();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadLayout();
    void setupCenterView();
    void setupCloseButton();
    void setupTitle();
    void setupSubTitle();
    void setupAllowButton();
};

} // namespace vexlo

/*
 * Checks how NotificationViewController chooses between showing its explanation screen, asking the
 * system directly, or doing nothing, and how it handles the system's answer. The fixture sets a
 * remote switch by fetching a bundled JSON config through RemoteConfigHelper, builds the game
 * window from the Main storyboard, and replaces the system's permission question with a stub that
 * counts each question and replies with a fixed answer. The state sits in shared objects:
 * NotificationAuthorization, RemoteConfigHelper and the environment's user defaults. Tests
 * therefore set the switch and the stub before showing the window and calling
 * askNotificationPermissionIfNeeded, and then call settle() so that presentations and fades run to
 * their end. Two parameter tables give the expected outcome for each starting state and for each
 * answer.
 */
#include "PromptFixture.h"
#include "core/Environment.h"
#include "core/UserDefaults.h"
#include "prompts/NotificationViewController.h"
#include "screens/AlertController.h"
#include "screens/Links.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "services/RemoteConfigHelper.h"
#include "settings/Defaults.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/FittingLabel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QJsonObject>

#include <optional>

namespace vexlo::testing {
namespace {

// Keys the tests read straight from the store to see what the controller saved; isValid false
// means nothing was written, which is not the same as a stored false.
const QString wasAskedKey = QStringLiteral("notificationWasAsked");
const QString allowedKey = QStringLiteral("VXLPermissionsAreAllowed");

class NotificationPermissionTest : public PromptFixture
{
protected:
    // The remote switch as a fresh launch reads it after its fetch.
    void setRemoteSwitch(bool on)
    {
        // The file is named as the deployment's remoteConfigSource, then fetched and settled. The
        // assertion then confirms that the helper reports the value written into the file before
        // any test relies on it.
        putBundleFile(QStringLiteral("remote.json"),
                      on ? R"({"notifications_dialog_enabled": true})"
                         : R"({"notifications_dialog_enabled": false})");
        QJsonObject deployment = defaultDeployment();
        deployment.insert(QStringLiteral("remoteConfigSource"), QStringLiteral("remote.json"));
        useDeployment(deployment);
        RemoteConfigHelper::shared().fetchRemoteConfig();
        settle();
        ASSERT_EQ(RemoteConfigHelper::shared().isNotificationDialogEnabled(), on);
    }
    // The game's window: a navigation stack over the storyboard's first screen.
    NavigationController *showGameWindow()
    {
        // Both identifiers must be registered before the storyboard can instantiate them by name.
        // The explanation screen is registered under its own identifier, and a root built without
        // the storyboard gets no screen, as WithoutAStoryboardOrAWindowNothingIsPresented shows.
        Storyboard &main = Storyboard::named(QStringLiteral("Main"));
        main.registerViewController<ViewController>(QStringLiteral("menuViewController"));
        main.registerViewController<NotificationViewController>(
            NotificationViewController::viewControllerIdentifier);
        // release gives up the unique_ptr's ownership so the controller can be handed to the
        // NavigationController as a raw pointer.
        auto *navigation = new NavigationController(
            main.instantiateViewController(QStringLiteral("menuViewController")).release());
        showInWindow(navigation);
        settle();
        return navigation;
    }
    // The user's answers to the system's question, in order; nothing: it cannot be asked.
    void answerSystemQuestionWith(std::optional<bool> answer)
    {
        // The stub replies at once, inside the prompt call, with the answer captured by value, so
        // each question is counted and answered the same way.
        NotificationAuthorization::shared().setPrompt(
            [this, answer](std::function<void(std::optional<bool>)> reply) {
                ++systemQuestions;
                reply(answer);
            });
    }
    static NotificationViewController *shownScreen(NavigationController *root)
    {
        // qobject_cast yields null when nothing is presented or when something else is presented,
        // such as the system's AlertController, so null means the explanation screen is not
        // showing.
        return qobject_cast<NotificationViewController *>(root->presentedViewController());
    }
    static bool isRegistered()
    {
        return NotificationAuthorization::shared().isRegisteredForRemoteNotifications();
    }
    static UserDefaults &store() { return Environment::current().userDefaults(); }
    bool settingsOpened()
    {
        // links() records every address the code asked to open; the check only asks whether the
        // settings address is among them.
        return std::count(links().opened.begin(), links().opened.end(),
                          QUrl(Links::settingsAddress)) > 0;
    }

    // gtest makes a fresh fixture for each test, so the count starts at zero every time.
    int systemQuestions = 0;
};

// One row per starting state: already registered, a refusal stored in Defaults, and the remote
// switch. The last two fields are the expected outcome.
struct CheckCase
{
    const char *name;
    bool registered;
    bool refusalStored;
    bool remoteSwitch;
    bool showsScreen;
    bool asksSystem;
};

class PermissionCheck : public NotificationPermissionTest,
                        public ::testing::WithParamInterface<CheckCase>
{};

TEST_P(PermissionCheck, AsksTheRightWayOrNotAtAll)
{
    const CheckCase c = GetParam();
    setRemoteSwitch(c.remoteSwitch);
    if (c.registered)
        NotificationAuthorization::shared().registerForRemoteNotifications();
    if (c.refusalStored)
        Defaults::setPermissionsAreAllowed(false);
    answerSystemQuestionWith(true);
    NavigationController *root = showGameWindow();

    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    EXPECT_EQ(shownScreen(root) != nullptr, c.showsScreen);
    EXPECT_EQ(systemQuestions, c.asksSystem ? 1 : 0);
    // Showing the screen does not register by itself, because the system question waits for the
    // Allow button.
    EXPECT_EQ(isRegistered(), c.registered || c.asksSystem)
        << "a direct question registers straight away";
}

// Trace of switch_off: not registered, no refusal, switch off, so the system is asked once, no
// screen is shown, and the stub's true answer leaves it registered. In switch_on the screen
// appears instead and nothing is asked yet. Any row with a registration or a stored refusal does
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionCheck,
    ::testing::Values(CheckCase{"registered", true, false, true, false, false},
                      CheckCase{"registered_switch_off", true, false, false, false, false},
                      CheckCase{"refused", false, true, true, false, false},
                      CheckCase{"refused_switch_off", false, true, false, false, false},
                      CheckCase{"switch_off", false, false, false, false, true},
                      CheckCase{"switch_on", false, false, true, true, false}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// setRemoteSwitch is never called here, so the config is not fetched and the check takes the same
// direct path as a switch that is off.
TEST_F(NotificationPermissionTest, TheSwitchNeverFetchedAsksTheSystemDirectly)
{
    answerSystemQuestionWith(false);
    NavigationController *root = showGameWindow();
    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    EXPECT_EQ(shownScreen(root), nullptr);
    EXPECT_EQ(systemQuestions, 1);
    // Registration happens with the request whatever the answer, which is why the stub's refusal
    // still leaves this true.
    EXPECT_TRUE(isRegistered());
    EXPECT_FALSE(store().object(wasAskedKey).isValid())
        << "a direct refusal is the system's to keep";
}

TEST_F(NotificationPermissionTest, TheScreenFadesInAndAfterCloseComesBackAtTheNextGame)
{
    setRemoteSwitch(true);
    answerSystemQuestionWith(true);
    NavigationController *root = showGameWindow();
    NotificationViewController::askNotificationPermissionIfNeeded();
    NotificationViewController *screen = shownScreen(root);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->modalPresentationStyle(), ViewController::ModalPresentationStyle::FullScreen);
    EXPECT_EQ(screen->modalTransitionStyle(), ViewController::ModalTransitionStyle::CrossDissolve);
    // Moving the test clock 0.1 seconds catches the screen part way through its fade, before
    // settle() lets it finish.
    clock().advance(0.1);
    EXPECT_LT(screen->alpha(), 1.0) << "it fades in";
    settle();
    EXPECT_DOUBLE_EQ(screen->alpha(), 1.0);

    screen->closeButton->click();
    settle();
    EXPECT_EQ(shownScreen(root), nullptr);
    EXPECT_EQ(systemQuestions, 0);
    // Closing writes neither key, so the next check shows the screen again.
    EXPECT_FALSE(store().object(wasAskedKey).isValid());
    EXPECT_FALSE(store().object(allowedKey).isValid());

    NotificationViewController::askNotificationPermissionIfNeeded(); // the next game screen
    EXPECT_NE(shownScreen(root), nullptr);
}

TEST_F(NotificationPermissionTest, AllowThenRefuseInTheSystemDialogIsRememberedForGood)
{
    setRemoteSwitch(true);
    NavigationController *root = showGameWindow();
    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    shownScreen(root)->allowButton->click();
    settle();

    // The system's own question, over the game once the explanation has gone.
    auto *dialog = qobject_cast<AlertController *>(root->presentedViewController());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("notificationPermissionDialog"));
    // Processing deferred deletions makes the dismissed screen's pending delete take effect, so
    // findChildren sees it gone rather than scheduled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->window()->findChildren<NotificationViewController *>().size(), 0);
    dialog->findChild<Button *>(QStringLiteral("alertAction0"))->click(); // Don't Allow
    settle();

    EXPECT_EQ(root->presentedViewController(), nullptr);
    // A refusal after the explanation is stored in Defaults and marks the question as asked, which
    // blocks every later prompt.
    EXPECT_FALSE(Defaults::permissionsAreAllowed());
    EXPECT_TRUE(store().boolForKey(wasAskedKey));
    EXPECT_FALSE(settingsOpened()) << "a first refusal shows nothing";

    // After a relaunch the stored keys survive, so even a stub that would answer yes is never
    // asked.
    relaunchGame();
    answerSystemQuestionWith(true);
    root = showGameWindow();
    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    EXPECT_EQ(shownScreen(root), nullptr);
    EXPECT_EQ(systemQuestions, 0);
}

TEST_F(NotificationPermissionTest, EscapeClosesTheScreenAndReturnAllows)
{
    setRemoteSwitch(true);
    answerSystemQuestionWith(false);
    NavigationController *root = showGameWindow();
    QApplication::setActiveWindow(root->window());
    // Keys go to the focused widget when there is one, otherwise to the window, as they would in
    // normal use.
    auto press = [&](Qt::Key key) {
        QWidget *target = root->window()->focusWidget() ? root->window()->focusWidget() : root->window();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    NotificationViewController::askNotificationPermissionIfNeeded();
    NotificationViewController *screen = shownScreen(root);
    ASSERT_NE(screen, nullptr);
    press(Qt::Key_Escape); // still fading in: the buttons do not react yet, nor do the keys
    EXPECT_EQ(shownScreen(root), screen);
    settle();
    EXPECT_EQ(root->window()->focusWidget(), screen) << "the screen takes the keys once it is on";
    EXPECT_FALSE(screen->closeButton->accessibleName().isEmpty());
    press(Qt::Key_Escape);
    settle();
    EXPECT_EQ(shownScreen(root), nullptr);
    EXPECT_EQ(systemQuestions, 0) << "Escape is the close button, not a refusal";
    EXPECT_FALSE(store().object(wasAskedKey).isValid());

    // Neither key was written by the Escape, so the screen comes back on the next check.
    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    ASSERT_NE(shownScreen(root), nullptr);
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(systemQuestions, 1) << "Return is the allow button";
    EXPECT_TRUE(store().boolForKey(wasAskedKey));
}

TEST_F(NotificationPermissionTest, AllowThenAcceptRegistersAndLaterChecksStop)
{
    setRemoteSwitch(true);
    answerSystemQuestionWith(true);
    NavigationController *root = showGameWindow();
    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    int registrations = 0;
    // Installed after the screen shows and before Allow, so it counts only the registrations made
    // by allowing.
    NotificationAuthorization::shared().setRegistrationHandler([&] { ++registrations; });
    shownScreen(root)->allowButton->click();
    settle();
    EXPECT_EQ(systemQuestions, 1);
    EXPECT_EQ(NotificationAuthorization::shared().authorizationStatus(),
              NotificationAuthorization::Status::Authorized);
    EXPECT_TRUE(isRegistered());
    EXPECT_EQ(registrations, 2) << "once with the request, once with the answer";
    EXPECT_TRUE(Defaults::permissionsAreAllowed());

    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    EXPECT_EQ(shownScreen(root), nullptr);
    EXPECT_EQ(systemQuestions, 1);
}

// The inputs are whether the system granted permission, an error text where an empty string means
// no error, and whether the user was asked before. The last two fields are the expected outcome.
struct AnswerCase
{
    const char *name;
    bool granted;
    const char *error;
    bool askedBefore;
    bool opensSettings;
    bool storesRefusal;
};

class AuthorizationAnswer : public NotificationPermissionTest,
                            public ::testing::WithParamInterface<AnswerCase>
{};

TEST_P(AuthorizationAnswer, IsHandledAsTheUserMeantIt)
{
    const AnswerCase c = GetParam();
    if (c.askedBefore)
        store().setBool(wasAskedKey, true);
    // Called directly, with no screen shown, to test the handling of the answer on its own.
    NotificationViewController::handleNotificationAuthorizationResult(c.granted,
                                                                      QString::fromUtf8(c.error));
    settle();
    EXPECT_EQ(settingsOpened(), c.opensSettings);
    EXPECT_EQ(!Defaults::permissionsAreAllowed(), c.storesRefusal);
    // !*c.error is true only for an empty error string, so any error blocks registration even when
    // permission was granted.
    EXPECT_EQ(isRegistered(), c.granted && !*c.error);
}

// Defaults reports permission allowed until a refusal is stored. Only a first refusal stores one,
// while a refusal after asking, or any error, opens settings instead and stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, AuthorizationAnswer,
    ::testing::Values(AnswerCase{"granted", true, "", false, false, false},
                      AnswerCase{"first_refusal", false, "", false, false, true},
                      AnswerCase{"refusal_after_asking", false, "", true, true, false},
                      AnswerCase{"error", false, "The question could not be asked", false, true,
                                 false},
                      AnswerCase{"granted_with_error", true, "failed", false, true, false}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(NotificationPermissionTest, WithoutAStoryboardOrAWindowNothingIsPresented)
{
    setRemoteSwitch(true);
    answerSystemQuestionWith(true);
    NotificationViewController::askNotificationPermissionIfNeeded(); // no window yet
    settle();
    // A root made in code rather than from the storyboard, so even with a window no screen is
    // presented.
    auto *root = new NavigationController(new ViewController); // made in code, no storyboard
    showInWindow(root);
    settle();
    NotificationViewController::askNotificationPermissionIfNeeded();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(systemQuestions, 0);
    EXPECT_FALSE(isRegistered());
}

TEST_F(NotificationPermissionTest, TheScreenExplainsInTheCurrentLanguage)
{
    NotificationViewController screen;
    screen.resize(390, 844);
    screen.loadViewIfNeeded();
    screen.show();
    settle();
    EXPECT_TRUE(screen.isLightAppearanceForced());
    EXPECT_DOUBLE_EQ(screen.centerView->cornerRadius(), 20.0);
    EXPECT_EQ(screen.titleLabel->text(), QStringLiteral("Never miss new cards"));
    EXPECT_EQ(screen.titleLabel->numberOfLines(), 3);
    EXPECT_EQ(screen.titleLabel->font().pixelSize(), 27);
    EXPECT_EQ(screen.subTitleLabel->text(), QStringLiteral("New packs arrive all the time."));
    EXPECT_EQ(screen.subTitleLabel->numberOfLines(), 4);
    EXPECT_EQ(screen.subTitleLabel->font().pixelSize(), 15);
    for (auto state : {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                       Button::State::Disabled}) {
        EXPECT_EQ(screen.allowButton->title(state), QStringLiteral("Allow notifications"))
            << "not upper-cased";
        EXPECT_EQ(screen.allowButton->titleColor(state), QColor(Qt::white));
    }
    EXPECT_EQ(screen.allowButton->backgroundColor(), turquoiseColor());
    EXPECT_DOUBLE_EQ(screen.allowButton->cornerRadius(), 28.0);
    EXPECT_EQ(screen.allowButton->titleFont().pixelSize(), 15);
    const QRectF closeImage = screen.closeButton->imageRect();
    // The image rectangle starts 16 points in from the top-left corner and runs to the button's
    // far edges.
    EXPECT_EQ(closeImage,
              QRectF(16, 16, screen.closeButton->width() - 16, screen.closeButton->height() - 16));
    EXPECT_TRUE(screen.rect().contains(screen.centerView->geometry()));
    EXPECT_TRUE(screen.rect().contains(screen.closeButton->geometry()));
}

} // namespace
} // namespace vexlo::testing

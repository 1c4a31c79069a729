/*
 * Checks the game's remote configuration against a live Unleash server whose address and tokens
 * come from environment variables; without them every test is skipped. Each test first sets the
 * flag through the admin API. It then points the game at the server by writing deployment.json and
 * reconfiguring ServicesClient, or by launching the real app. Admin changes reach the Frontend API
 * and the client with a delay, so fetchUntil and serverServes poll for up to 15 seconds, pausing
 * 100 ms between tries. The parameterised game test then presses play on a fresh menu and checks
 * which screen is presented over the game.
 */
#include "LoopbackHttpServer.h"
#include "ScreenTest.h"
#include "app/AppDelegate.h"
#include "game/GameViewController.h"
#include "languages/TranslateHelper.h"
#include "menu/MenuViewController.h"
#include "prompts/NotificationViewController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "services/RemoteConfigClient.h"
#include "services/RemoteConfigHelper.h"
#include "services/ServicesClient.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <optional>

namespace vexlo::testing {
namespace {

// The feature name used in every admin call and looked up in the Frontend API answer;
// RemoteConfigHelper's isNotificationDialogEnabled is expected to follow it.
const QString flag = QStringLiteral("notifications_dialog_enabled");

// The game's remote configuration against a real Unleash server, which
// tests/integration/with_unleash.sh starts and names in the environment.
class UnleashIntegrationTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs before the skip check, so the fixture's environment exists when the
        // test is skipped.
        ScreenTest::SetUp();
        if (server.isEmpty())
            GTEST_SKIP() << "no Unleash server: run through tests/integration/with_unleash.sh";
    }

    // An admin API call; the HTTP status, 0 when the server did not answer.
    int admin(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        // The path is appended to the server URL as given, so it must begin with a slash.
        QNetworkRequest request(QUrl(server + path));
        request.setRawHeader("Authorization", adminToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = network.sendCustomRequest(request, method, body);
        // If the wait times out, the reply is still unfinished and has no status attribute, so
        // toInt gives 0, which matches the comment's "did not answer".
        waitUntil([reply] { return reply->isFinished(); }, 10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The caller owns the reply returned by the manager; deleteLater frees it on a later pass
        // of the event loop.
        reply->deleteLater();
        return status;
    }
    // The flag exists in the project "default" and is switched on or off in "development".
    void switchFlag(bool on)
    {
        // Creating the feature each time lets a run begin on a fresh server or on one left by an
        // earlier run.
        const int created =
            admin("POST", QStringLiteral("/api/admin/projects/default/features"),
                  QJsonDocument(QJsonObject{{QStringLiteral("name"), flag}}).toJson());
        // 409 (conflict) means the feature already exists and is accepted like a fresh creation.
        ASSERT_TRUE(created == 200 || created == 201 || created == 409) << created;
        // Only the "development" environment is switched, and only an exact 200 counts as done.
        ASSERT_EQ(
            admin("POST", QStringLiteral("/api/admin/projects/default/features/%1/environments/"
                                         "development/%2")
                              .arg(flag, on ? QStringLiteral("on") : QStringLiteral("off"))),
            200);
    }
    // The token is a parameter so the test can swap in one the server refuses; remoteConfigSource
    // is written as an empty string.
    QJsonObject deployment(const QByteArray &token) const
    {
        return {{QStringLiteral("unleashUrl"), server},
                {QStringLiteral("unleashAppName"), QStringLiteral("vexlo")},
                {QStringLiteral("unleashFrontendToken"), QString::fromLatin1(token)},
                {QStringLiteral("remoteConfigSource"), QString()}};
    }
    void useDeployment(const QJsonObject &settings)
    {
        // The file is written before configure() because the test relies on configure() picking up
        // the new settings from the bundle.
        putBundleFile(QStringLiteral("deployment.json"), QJsonDocument(settings).toJson());
        ServicesClient::shared().configure();
    }
    std::optional<RemoteConfigClient::FetchStatus> fetch()
    {
        std::optional<RemoteConfigClient::FetchStatus> status;
        // The callback writes into the local optional by reference; the wait below keeps the frame
        // alive until it arrives or the time runs out.
        ServicesClient::shared().remoteConfig()->fetchAndActivate([&](auto s) { status = s; });
        waitUntil([&] { return status.has_value(); }, 15000);
        // Returns nullopt when no status came within 15 seconds; compared with a FetchStatus,
        // nullopt is never equal.
        return status;
    }
    // Fetches until the switch reads `on` (the server takes a moment to serve a change);
    // false when it did not within the time.
    bool fetchUntil(bool on)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            // Only a fetch that actually got data from the server counts, so a cached or failed
            // fetch whose old value happens to match does not end the wait.
            if (fetch() == RemoteConfigClient::FetchStatus::SuccessFetchedFromRemote &&
                RemoteConfigHelper::shared().isNotificationDialogEnabled() == on) {
                // Prints how long the change took to arrive, for reading in the test log.
                std::printf("the switch followed in %lld ms\n",
                            static_cast<long long>(waited.elapsed()));
                return true;
            }
            // A predicate that is never true makes waitUntil simply keep the event loop running
            // for 100 ms.
            waitUntil([] { return false; }, 100);
        }
        return false;
    }

    // Asks the Frontend API itself until it lists the flag as `on` says; false when it did not
    // within the time.
    bool serverServes(bool on)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            // Uses the frontend token and the same app name as the deployment settings, so it
            // reads what the game would read.
            QNetworkRequest request(QUrl(server + QStringLiteral("/api/frontend?appName=vexlo")));
            request.setRawHeader("Authorization", frontendToken);
            QNetworkReply *reply = network.get(request);
            waitUntil([reply] { return reply->isFinished(); }, 10000);
            const QByteArray body = reply->readAll();
            reply->deleteLater();
            // With an unparseable body, values is empty and the loop tries again.
            const auto values = RemoteConfigClient::parseUnleashAnswer(body, nullptr);
            // A flag missing from the answer reads false, so for on == false an unlisted flag
            // counts as served.
            if (values && values->value(flag).toBool() == on)
                return true;
            waitUntil([] { return false; }, 100);
        }
        return false;
    }

    // Read once when the fixture is built; an unset variable gives an empty value, which SetUp
    // turns into a skip.
    const QString server = qEnvironmentVariable("VEXLO_TEST_UNLEASH_URL");
    const QByteArray adminToken = qgetenv("VEXLO_TEST_UNLEASH_ADMIN_TOKEN");
    const QByteArray frontendToken = qgetenv("VEXLO_TEST_UNLEASH_FRONTEND_TOKEN");
    // One manager serves both the admin calls and the direct Frontend API reads.
    QNetworkAccessManager network;
};

TEST_F(UnleashIntegrationTest, TheSwitchFollowsTheFlagOnTheServer)
{
    // Starting from off makes the first successful fetch prove that an absent flag reads false.
    switchFlag(false);
    useDeployment(deployment(frontendToken));
    ASSERT_TRUE(fetchUntil(false)) << "a flag that is off is not listed, and reads false";

    switchFlag(true);
    ASSERT_TRUE(fetchUntil(true));
    // The tag is the one kept from the fetch that saw the change to on.
    EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::SuccessUsingPreFetchedData)
        << "nothing changed: the server answers 304 to the kept tag";
    EXPECT_TRUE(RemoteConfigHelper::shared().isNotificationDialogEnabled());

    // A wrong token is refused (401): a failed fetch that keeps the values in force.
    useDeployment(deployment("*:development.0000000000000000000000000000000"));
    // The same deployment with a refused token, so only authorisation differs from the fetch
    // above.
    EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::Error);
    // The value fetched before the refusal stays in force: still on.
    EXPECT_TRUE(RemoteConfigHelper::shared().isNotificationDialogEnabled());

    // Restores the good token first, then returns the flag to off, which leaves the server as the
    // test found it.
    useDeployment(deployment(frontendToken));
    switchFlag(false);
    ASSERT_TRUE(fetchUntil(false));
}

// The parameter is the flag state set on the server before the game launches; both values are
// instantiated below.
class UnleashGameTest : public UnleashIntegrationTest, public ::testing::WithParamInterface<bool>
{};

// The real game with its real content: launched, its fetch done, play pressed.
TEST_P(UnleashGameTest, TheExplanationScreenComesBeforeAGameOnlyWhileTheFlagIsOn)
{
    const bool on = GetParam();
    switchFlag(on);
    // The app is launched only once the Frontend API already serves the new state, so its launch
    // fetch cannot read the old one.
    ASSERT_TRUE(serverServes(on));

    // The real resources in place of the fixture bundle, with the server's settings.
    QFile::remove(QDir(bundleDir()).filePath(QStringLiteral("Info.json")));
    // The fixture's own Info.json and deployment.json are removed so that only the real resources'
    // copies and the deployment written below are found.
    QFile::remove(QDir(bundleDir()).filePath(QStringLiteral("deployment.json")));
    ASSERT_TRUE(copyTree(QStringLiteral(VEXLO_SOURCE_RESOURCES), bundleDir()));
    putBundleFile(QStringLiteral("deployment.json"),
                  QJsonDocument(deployment(frontendToken)).toJson());
    // Fixes the device language to US English, so the app's texts do not depend on the machine
    // running the test.
    TranslateHelper::shared().setPreferredLanguagesSource(
        [] { return QStringList{QStringLiteral("en-US")}; });
    AppDelegate delegate;
    // Launching with installsCrashReporter true would bring in a crash reporter during the test;
    // it stays off here.
    delegate.installsCrashReporter = false;
    delegate.launchApplication();
    // Activation marks the end of the launch fetch; the flag value is checked only after it.
    ASSERT_TRUE(waitUntil([] { return RemoteConfigHelper::shared().isActivated(); }, 15000));
    EXPECT_EQ(RemoteConfigHelper::shared().isNotificationDialogEnabled(), on);

    settle();
    registerMainStoryboard();
    auto *menu =
        qobject_cast<MenuViewController *>(Storyboard::named(QStringLiteral("Main"))
                                               .instantiateViewController(mainRootIdentifier)
                                               .release());
    // The menu comes from the Main storyboard, not from the launched app, and is shown in its own
    // window inside a navigation controller.
    auto *navigation = new NavigationController(menu);
    Window *window = showInWindow(navigation);
    // The window is made active before play is pressed.
    QApplication::setActiveWindow(window);
    settle();
    menu->playButtonPress();
    settle();
    // In both cases play pushes the game screen, and something is presented over it.
    ASSERT_NE(qobject_cast<GameViewController *>(navigation->topViewController()), nullptr);
    ASSERT_NE(navigation->presentedViewController(), nullptr)
        << "the notification question comes up";
    // Only when the flag is on is the presented screen the notification question.
    EXPECT_EQ(qobject_cast<NotificationViewController *>(navigation->presentedViewController()) !=
                  nullptr,
              on);
}

// Names the two instances "on" and "off", so a failure shows which flag state broke.
INSTANTIATE_TEST_SUITE_P(Flag, UnleashGameTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "on" : "off");
                         });

} // namespace
} // namespace vexlo::testing

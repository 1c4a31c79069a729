#include "AnalyticsEvents.h"
#include "AnalyticsHelper.h"
#include "CrashReporter.h"
#include "LoopbackHttpServer.h"
#include "NotificationCenter.h"
#include "RemoteConfigHelper.h"
#include "ServicesClient.h"
#include "TrackingAuthorization.h"
#include "VexloTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace vexlo::testing {
namespace {

class ServicesTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        useDeployment({});
    }

    // Sets the deployment settings and starts a fresh run with configured services.
    void useDeployment(const QJsonObject &settings)
    {
        putBundleFile(QStringLiteral("deployment.json"), QJsonDocument(settings).toJson());
        ServicesClient::shared().configure();
    }

    // The events in analytics.jsonl, oldest first.
    QList<QJsonObject> loggedEvents() const
    {
        QList<QJsonObject> events;
        QFile file(QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl")));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    events << QJsonDocument::fromJson(line).object();
        return events;
    }
    QStringList loggedNames() const
    {
        QStringList names;
        for (const QJsonObject &e : loggedEvents())
            names << e.value(QStringLiteral("name")).toString();
        return names;
    }
};

TEST_F(ServicesTest, EventsReachTheClientOneSecondAfterTheyAreLogged)
{
    AnalyticsHelper::logEvent(events::share);
    AnalyticsHelper::logEvent(events::shareClicked);
    clock().advance(0.99);
    EXPECT_TRUE(loggedEvents().isEmpty());
    AnalyticsHelper::logEvent(events::reviewsDone, {{events::amount, 4}});
    AnalyticsHelper::logEvent(events::languageChoosed, {{events::lang, QStringLiteral("de")}});
    clock().advance(0.01);
    EXPECT_EQ(loggedNames(), (QStringList{QStringLiteral("shareIOSAppEvent"), QStringLiteral("Share_clicked")}));
    clock().advance(1.0);

    const QList<QJsonObject> events = loggedEvents();
    ASSERT_EQ(events.size(), 4);
    // An event without parameters carries an empty dictionary; values keep their types.
    EXPECT_EQ(events[0].value(QStringLiteral("parameters")), QJsonValue(QJsonObject{}));
    EXPECT_EQ(events[2].value(QStringLiteral("parameters")), QJsonValue(QJsonObject{{QStringLiteral("amount"), 4}}));
    EXPECT_EQ(events[3].value(QStringLiteral("parameters")), QJsonValue(QJsonObject{{QStringLiteral("lang"), QStringLiteral("de")}}));
    EXPECT_TRUE(QDateTime::fromString(events[0].value(QStringLiteral("time")).toString(), Qt::ISODateWithMs).isValid());
}

TEST_F(ServicesTest, EventsStillWaitingAtExitAreHandedOverOnce)
{
    AnalyticsHelper::logEvent(events::sessionStart);
    AnalyticsHelper::logEvent(events::backClicked);
    EXPECT_EQ(AnalyticsHelper::pendingEventCount(), 2);
    AnalyticsHelper::flushPendingEvents();
    EXPECT_EQ(loggedNames(), (QStringList{QStringLiteral("Session_start"), QStringLiteral("Back_clicked")}));
    clock().advance(2.0); // their own tasks find them gone
    EXPECT_EQ(loggedEvents().size(), 2);
}

TEST_F(ServicesTest, NothingIsCollectedWhileCollectionIsOff)
{
    ServicesClient::shared().analytics()->setAnalyticsCollectionEnabled(false);
    AnalyticsHelper::logEvent(events::sessionStart);
    clock().advance(1.0);
    EXPECT_TRUE(loggedEvents().isEmpty());
}

TEST_F(ServicesTest, EventsAreUploadedInBatchesAndRetriedUntilTaken)
{
    LoopbackHttpServer server;
    server.script({{500, {}}, {200, {}}});
    useDeployment({{QStringLiteral("analyticsEndpoint"), server.url(QStringLiteral("/events")).toString()}});
    AnalyticsClient &client = *ServicesClient::shared().analytics();
    int finished = 0, succeeded = 0;
    QObject::connect(&client, &AnalyticsClient::uploadFinished, [&](bool ok) {
        ++finished;
        succeeded += ok;
    });

    for (int i = 0; i < AnalyticsClient::batchSize + 3; ++i)
        AnalyticsHelper::logEvent(events::nextTask);
    clock().advance(1.0);
    QCoreApplication::processEvents(); // the client takes note of the new lines
    clock().advance(AnalyticsClient::batchDelaySeconds);
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(succeeded, 0);

    clock().advance(AnalyticsClient::firstRetrySeconds); // the failed batch again
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    clock().runPending(); // the rest follows at once
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));
    EXPECT_EQ(succeeded, 2);

    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].path, "/events");
    const auto batch = [&](int i) {
        return QJsonDocument::fromJson(server.requests()[i].body).object().value(QStringLiteral("events")).toArray();
    };
    EXPECT_EQ(batch(0), batch(1)); // a failed batch is sent again, whole
    EXPECT_EQ(batch(1).size(), AnalyticsClient::batchSize);
    EXPECT_EQ(batch(2).size(), 3);
    EXPECT_EQ(batch(2)[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("nextTaskIOSAppEvent"));

    // A later launch sends nothing twice.
    useDeployment({{QStringLiteral("analyticsEndpoint"), server.url(QStringLiteral("/events")).toString()}});
    ServicesClient::shared().analytics()->uploadNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(ServicesTest, RemoteValuesAreActivatedKeptAndSurviveAFailedFetch)
{
    int posted = 0;
    auto observation = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VexloRemoteConfigDidFetchedNotif"), [&] { ++posted; });
    putBundleFile(QStringLiteral("remote.json"), R"({"notifications_dialog_enabled": true})");
    useDeployment({{QStringLiteral("remoteConfigSource"), QStringLiteral("remote.json")}});
    observation = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VexloRemoteConfigDidFetchedNotif"), [&] { ++posted; });

    RemoteConfigHelper &helper = RemoteConfigHelper::shared();
    EXPECT_FALSE(helper.isNotificationDialogEnabled()); // nothing delivered yet
    helper.fetchRemoteConfig();
    EXPECT_EQ(posted, 0); // the fetch completes later
    clock().runPending();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(helper.isActivated());
    EXPECT_TRUE(helper.isNotificationDialogEnabled());

    // Next launch, the source is gone: the last activated values still hold.
    useDeployment({{QStringLiteral("remoteConfigSource"), QStringLiteral("missing.json")}});
    observation = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VexloRemoteConfigDidFetchedNotif"), [&] { ++posted; });
    RemoteConfigHelper::shared().fetchRemoteConfig();
    clock().runPending();
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(RemoteConfigHelper::shared().isActivated());
    EXPECT_TRUE(RemoteConfigHelper::shared().isNotificationDialogEnabled());
}

TEST_F(ServicesTest, RemoteValuesComeOverHttpAndABadAnswerChangesNothing)
{
    LoopbackHttpServer server;
    server.script({{200, R"({"notifications_dialog_enabled": "yes"})"}, {200, "[1, 2]"}, {503, {}}});
    useDeployment({{QStringLiteral("remoteConfigSource"), server.url(QStringLiteral("/config")).toString()}});
    RemoteConfigHelper &helper = RemoteConfigHelper::shared();
    helper.fetchRemoteConfig();
    ASSERT_TRUE(waitUntil([&] { return helper.isActivated(); }));
    EXPECT_TRUE(helper.isNotificationDialogEnabled());
    for (int i = 0; i < 2; ++i) { // not an object, then a server error
        helper.fetchRemoteConfig();
        ASSERT_TRUE(waitUntil([&] { return !helper.isActivated(); }));
        EXPECT_TRUE(helper.isNotificationDialogEnabled());
    }
}

TEST_F(ServicesTest, TrackingIsAskedOnceAndTheAnswerKept)
{
    int asked = 0;
    auto denyingPrompt = [&](std::function<void(bool)> answer) {
        ++asked;
        answer(false);
    };
    auto &tracking = Environment::current().shared<TrackingAuthorization>();
    tracking.setPrompt(denyingPrompt);
    EXPECT_EQ(tracking.trackingAuthorizationStatus(), TrackingAuthorization::Status::NotDetermined);
    std::vector<TrackingAuthorization::Status> answers;
    tracking.requestTrackingAuthorization([&](auto s) { answers.push_back(s); });
    clock().runPending();
    relaunch();
    auto &again = Environment::current().shared<TrackingAuthorization>();
    again.setPrompt(denyingPrompt);
    again.requestTrackingAuthorization([&](auto s) { answers.push_back(s); });
    clock().runPending();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(answers, (std::vector{TrackingAuthorization::Status::Denied, TrackingAuthorization::Status::Denied}));
}

struct TokenDelegate : PushMessagingDelegate
{
    QString token;
    void didReceiveRegistrationToken(const QString &t) override { token = t; }
};

TEST_F(ServicesTest, ThePushTokenReachesTheDelegateAndNoFile)
{
    TokenDelegate delegate;
    ServicesClient::shared().messaging()->setDelegate(&delegate);
    EXPECT_TRUE(delegate.token.isEmpty());
    clock().runPending();
    ASSERT_GE(delegate.token.size(), 40);
    AnalyticsHelper::logEvent(events::sessionStart);
    clock().advance(1.0);
    QDirIterator files(dataDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(delegate.token.toLatin1())) << f.fileName().toStdString();
    }
}

[[noreturn]] void throwFromNoexcept() noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
    throw std::runtime_error("the cards ran away");
#pragma GCC diagnostic pop
}

TEST_F(ServicesTest, AFatalSignalLeavesACrashLog)
{
    // The dying child is this test binary started again, so it learns the parent's
    // temporary folder from the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!qEnvironmentVariableIsSet("VEXLO_TEST_CRASH_DIR")) // the child runs this line too
        qputenv("VEXLO_TEST_CRASH_DIR", dataDir().toUtf8());
    const auto crashDir = [] { return QString::fromUtf8(qgetenv("VEXLO_TEST_CRASH_DIR")); };
    EXPECT_EXIT(
        {
            CrashReporter::install(crashDir(), QStringLiteral("9.9"));
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(
        {
            CrashReporter::install(crashDir(), QStringLiteral("9.9"));
            throwFromNoexcept(); // an exception nothing catches
        },
        ::testing::KilledBySignal(SIGABRT), "");
    qunsetenv("VEXLO_TEST_CRASH_DIR");
    QFile log(QDir(dataDir()).filePath(QStringLiteral("crash.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Vexlo 9.9 crashed")) << text.toStdString();
    EXPECT_TRUE(text.contains("segmentation fault (signal 11)")) << text.toStdString();
    EXPECT_TRUE(text.contains("the cards ran away")) << text.toStdString();
}

} // namespace
} // namespace vexlo::testing

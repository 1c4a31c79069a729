#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "PostHogStandIn.h"
#include "VexloTest.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "screens/TrackingAuthorization.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "services/CrashReporter.h"
#include "services/RemoteConfigHelper.h"
#include "services/ServicesClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <csignal>

// Lists of uuids and problems read as text when an expectation fails.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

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

    // A file of the data directory, empty when it is missing.
    QByteArray dataFile(const QString &name) const
    {
        QFile file(QDir(dataDir()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The uuids of the lines of a log in the data directory, in order.
    QStringList uuidsIn(const QString &name) const
    {
        QStringList uuids;
        for (const QByteArray &line : dataFile(name).split('\n'))
            if (!line.isEmpty())
                uuids << QJsonDocument::fromJson(line).object().value(QStringLiteral("uuid")).toString();
        return uuids;
    }
    // Logs events straight through the client until the log has grown past `bytes`.
    void logPast(qint64 bytes)
    {
        const QString path = QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl"));
        while (QFileInfo(path).size() <= bytes)
            ServicesClient::shared().analytics()->logEvent(events::nextTask, {});
        QCoreApplication::processEvents(); // the client takes note of them
    }

    static constexpr qint64 smallLimit = AnalyticsClient::smallestLogLimitBytes;
    const QJsonObject smallLimitSetting{{QLatin1String(AnalyticsClient::logLimitKey), double(smallLimit)}};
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
    // Each line carries a uuid of its own, which names the event wherever it is sent.
    QSet<QString> uuids;
    for (const QJsonObject &e : events)
        if (const QString uuid = e.value(QStringLiteral("uuid")).toString(); !QUuid::fromString(uuid).isNull())
            uuids.insert(uuid);
    EXPECT_EQ(uuids.size(), 4);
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

// The analytics client against a stand-in for a PostHog project, on the manual clock.
class AnalyticsUploadTest : public ServicesTest
{
protected:
    // A new run of the program with uploads to the stand-in and these extra settings.
    void useProject(QJsonObject settings = {})
    {
        settings.insert(QLatin1String(AnalyticsClient::hostKey), server.host().toString());
        settings.insert(QLatin1String(AnalyticsClient::apiKeyKey), QLatin1String(PostHogStandIn::apiKey));
        useDeployment(settings);
        finished = 0;
        QObject::connect(&analytics(), &AnalyticsClient::uploadFinished, [this] { ++finished; });
    }
    AnalyticsClient &analytics() { return *ServicesClient::shared().analytics(); }

    // Hands the events logged so far to the client and lets it take note of them.
    void handOver()
    {
        clock().advance(AnalyticsHelper::sendDelaySeconds);
        QCoreApplication::processEvents();
    }
    // Runs the client's timers for `seconds`; true when an upload then ends (and all the
    // stand-in got passes the format check).
    bool uploadAfter(double seconds)
    {
        const int before = finished;
        clock().advance(seconds);
        return waitUntil([&] { return finished > before; });
    }
    bool noRequestAfter(double seconds)
    {
        const qsizetype before = server.requests().size();
        clock().advance(seconds);
        return !waitUntil([&] { return server.requests().size() > before; }, 300);
    }
    QStringList loggedUuids() const
    {
        QStringList uuids;
        for (const QJsonObject &e : loggedEvents())
            uuids << e.value(QStringLiteral("uuid")).toString();
        return uuids;
    }
    QByteArray uploadedOffset() const
    {
        QFile file(QDir(dataDir()).filePath(QStringLiteral("analytics.uploaded")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    qint64 logSize() const { return QFileInfo(QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl"))).size(); }

    PostHogStandIn server;
    int finished = 0;
};

TEST_F(AnalyticsUploadTest, EventsGoOutInPostHogsBatchFormatAtMostTheConfiguredNumberAtATime)
{
    useProject({{QLatin1String(AnalyticsClient::batchSizeKey), 3}});
    analytics().setAnalyticsCollectionEnabled(true);
    AnalyticsHelper::logEvent(events::reviewsDone, {{events::amount, 4}});
    AnalyticsHelper::logEvent(events::languageChoosed, {{events::lang, QStringLiteral("de")}});
    for (int i = 0; i < 5; ++i)
        AnalyticsHelper::logEvent(events::nextTask);
    handOver();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    ASSERT_TRUE(uploadAfter(0.0)); // the rest follows at once
    ASSERT_TRUE(uploadAfter(0.0));
    EXPECT_TRUE(noRequestAfter(AnalyticsClient::longestRetrySeconds));

    EXPECT_EQ(server.problems(), QStringList());
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].events.size(), 3);
    EXPECT_EQ(server.requests()[1].events.size(), 3);
    EXPECT_EQ(server.requests()[2].events.size(), 1);

    // Each event is its logged line: name, time and uuid as logged, the parameters with
    // their types, and the installation's id.
    QFile idFile(QDir(dataDir()).filePath(QStringLiteral("analytics.id")));
    ASSERT_TRUE(idFile.open(QIODevice::ReadOnly));
    const QString id = QString::fromLatin1(idFile.readAll().trimmed());
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random) << id.toStdString();
    const QList<QJsonObject> logged = loggedEvents();
    ASSERT_EQ(logged.size(), 7);
    const QStringList uuids = loggedUuids();
    EXPECT_EQ(server.acknowledgedUuids(), uuids);
    EXPECT_EQ(QSet<QString>(uuids.begin(), uuids.end()).size(), 7);
    for (int i = 0; i < 7; ++i) {
        const QJsonObject sent = server.requests()[i / 3].events[i % 3].toObject();
        EXPECT_EQ(sent.value(QStringLiteral("event")), logged[i].value(QStringLiteral("name")));
        EXPECT_EQ(sent.value(QStringLiteral("timestamp")), logged[i].value(QStringLiteral("time")));
        QJsonObject expected = logged[i].value(QStringLiteral("parameters")).toObject();
        expected.insert(QStringLiteral("distinct_id"), id);
        expected.insert(QStringLiteral("$lib"), QStringLiteral("vexlo"));
        expected.insert(QStringLiteral("$lib_version"), QCoreApplication::applicationVersion());
        expected.insert(QStringLiteral("$process_person_profile"), false);
        EXPECT_EQ(sent.value(QStringLiteral("properties")).toObject(), expected) << i;
    }
    EXPECT_EQ(server.requests()[0].events[0].toObject().value(QStringLiteral("properties"))
                  .toObject().value(QStringLiteral("amount")), QJsonValue(4));
    EXPECT_EQ(uploadedOffset(), QByteArray::number(logSize()));

    // The next launch keeps the id and sends nothing twice.
    useProject();
    analytics().setAnalyticsCollectionEnabled(true);
    AnalyticsHelper::logEvent(events::sessionStart);
    handOver();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    ASSERT_EQ(server.requests().size(), 4);
    ASSERT_EQ(server.requests()[3].events.size(), 1);
    EXPECT_EQ(server.requests()[3].uuids[0], loggedUuids().last());
    EXPECT_EQ(server.requests()[3].events[0].toObject().value(QStringLiteral("properties"))
                  .toObject().value(QStringLiteral("distinct_id")).toString(), id);
}

TEST_F(AnalyticsUploadTest, AFailedBatchIsSentAgainWholeAfterGrowingPauses)
{
    server.script({500, 429, 401, 200});
    useProject();
    analytics().setAnalyticsCollectionEnabled(true);
    AnalyticsHelper::logEvent(events::share);
    AnalyticsHelper::logEvent(events::shareClicked);
    handOver();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    double pause = AnalyticsClient::firstRetrySeconds;
    for (int failed = 1; failed <= 3; ++failed) {
        EXPECT_TRUE(uploadedOffset().isEmpty()) << "moved on after failure " << failed;
        EXPECT_TRUE(noRequestAfter(pause - 0.01)) << "retried early after failure " << failed;
        ASSERT_TRUE(uploadAfter(0.01)) << "no retry after failure " << failed;
        pause *= 2;
    }
    ASSERT_EQ(server.requests().size(), 4);
    for (const auto &request : server.requests())
        EXPECT_EQ(request.body, server.requests()[0].body);
    EXPECT_EQ(server.acknowledgedUuids(), loggedUuids());
    EXPECT_EQ(uploadedOffset(), QByteArray::number(logSize()));
    EXPECT_EQ(server.problems(), QStringList());
}

TEST_F(AnalyticsUploadTest, ABatchTooLargeForTheServerGoesAgainInHalves)
{
    server.script({413, 200, 200});
    useProject({{QLatin1String(AnalyticsClient::batchSizeKey), 4}});
    analytics().setAnalyticsCollectionEnabled(true);
    for (int i = 0; i < 4; ++i)
        AnalyticsHelper::logEvent(events::nextTask);
    handOver();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    ASSERT_TRUE(uploadAfter(0.0));
    ASSERT_TRUE(uploadAfter(0.0));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[1].uuids + server.requests()[2].uuids, server.requests()[0].uuids);
    EXPECT_EQ(server.acknowledgedUuids(), loggedUuids());
}

TEST_F(AnalyticsUploadTest, TheBacklogOutlivesARestartAndGivesUpItsOldestPastTheLimit)
{
    const QJsonObject settings{{QLatin1String(AnalyticsClient::backlogLimitKey), 4}};
    server.script({503});
    useProject(settings);
    analytics().setAnalyticsCollectionEnabled(true);
    for (const QString &name : {events::share, events::shareClicked, events::photo})
        AnalyticsHelper::logEvent(name);
    handOver();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds)); // refused

    // The next launch finds them waiting, with three more: six, two past the limit.
    useProject(settings);
    for (const QString &name : {events::sessionStart, events::startGame, events::playClicked})
        AnalyticsHelper::logEvent(name);
    handOver();
    analytics().setAnalyticsCollectionEnabled(true);
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    EXPECT_TRUE(noRequestAfter(AnalyticsClient::longestRetrySeconds));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].events.size(), 3);
    EXPECT_EQ(server.requests()[1].uuids, loggedUuids().mid(2)); // the newest four
    EXPECT_EQ(loggedEvents().size(), 6); // the local log keeps them all
    EXPECT_EQ(server.problems(), QStringList());
}

TEST_F(AnalyticsUploadTest, NothingGoesOutBeforeTrackingIsAllowedNorAfterItIsDenied)
{
    useProject();
    // Undecided: the events are kept, and wait.
    AnalyticsHelper::logEvent(events::sessionStart);
    handOver();
    EXPECT_TRUE(noRequestAfter(AnalyticsClient::longestRetrySeconds));
    EXPECT_EQ(loggedEvents().size(), 1);

    // Denied: nothing new is kept, and what waits stays unsent, across launches too.
    analytics().setAnalyticsCollectionEnabled(false);
    AnalyticsHelper::logEvent(events::share);
    handOver();
    EXPECT_TRUE(noRequestAfter(AnalyticsClient::longestRetrySeconds));
    useProject();
    analytics().setAnalyticsCollectionEnabled(false);
    AnalyticsHelper::logEvent(events::photo);
    handOver();
    EXPECT_TRUE(noRequestAfter(AnalyticsClient::longestRetrySeconds));
    EXPECT_EQ(loggedEvents().size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("analytics.id"))));

    // Allowed later: what waited goes out.
    analytics().setAnalyticsCollectionEnabled(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.acknowledgedUuids(), loggedUuids());
}

TEST_F(AnalyticsUploadTest, DamagedUploadFilesMeanANewIdAndSendingFromTheStart)
{
    const QDir data(dataDir());
    const QList<std::pair<QByteArray, QByteArray>> damaged{
        {"not a uuid", "12ab"},
        {QByteArray(5000, 'x'), "-40"},
        {"", "99999999999"}, // further than the log reaches
    };
    for (const auto &[id, offset] : damaged) {
        for (const QString &name : {QStringLiteral("analytics.jsonl"), QStringLiteral("analytics.uploaded"),
                                    QStringLiteral("analytics.id")})
            QFile::remove(data.filePath(name));
        QFile idFile(data.filePath(QStringLiteral("analytics.id")));
        ASSERT_TRUE(idFile.open(QIODevice::WriteOnly));
        idFile.write(id);
        idFile.close();
        QFile offsetFile(data.filePath(QStringLiteral("analytics.uploaded")));
        ASSERT_TRUE(offsetFile.open(QIODevice::WriteOnly));
        offsetFile.write(offset);
        offsetFile.close();

        const qsizetype before = server.requests().size();
        useProject();
        analytics().setAnalyticsCollectionEnabled(true);
        AnalyticsHelper::logEvent(events::sessionStart);
        AnalyticsHelper::logEvent(events::share);
        handOver();
        ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds)) << offset.toStdString();
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().uuids, loggedUuids()) << offset.toStdString();
        EXPECT_EQ(uploadedOffset(), QByteArray::number(logSize()));
    }
    EXPECT_EQ(server.problems(), QStringList());
}

TEST_F(AnalyticsUploadTest, LinesLoggedWithoutAUuidGetTheSameOneAtEveryTry)
{
    // Two identical lines of an older log, from before events carried their uuid.
    QFile log(QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    const QByteArray line = R"({"name":"Share_clicked","parameters":{},"time":"2026-01-02T03:04:05.678Z"})" "\n";
    log.write(line + line);
    log.close();
    server.script({500, 200});
    useProject();
    analytics().setAnalyticsCollectionEnabled(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    ASSERT_TRUE(uploadAfter(AnalyticsClient::firstRetrySeconds));
    ASSERT_EQ(server.requests().size(), 2);
    const QStringList uuids = server.requests()[0].uuids;
    ASSERT_EQ(uuids.size(), 2);
    EXPECT_NE(uuids[0], uuids[1]);
    EXPECT_EQ(server.requests()[1].uuids, uuids);
    EXPECT_EQ(server.problems(), QStringList());
}

TEST_F(AnalyticsUploadTest, AnIncompleteProjectKeepsEventsLocal)
{
    const QString host = server.host().toString();
    const QString key = QLatin1String(PostHogStandIn::apiKey);
    const QList<QJsonObject> incomplete{
        {{QLatin1String(AnalyticsClient::hostKey), host}}, // no key
        {{QLatin1String(AnalyticsClient::apiKeyKey), key}}, // no host
        {{QLatin1String(AnalyticsClient::hostKey), QStringLiteral("ftp://127.0.0.1/")},
         {QLatin1String(AnalyticsClient::apiKeyKey), key}},
        // Events name the installation: plain http only to this machine, no credentials.
        {{QLatin1String(AnalyticsClient::hostKey), QStringLiteral("http://eu.i.posthog.com")},
         {QLatin1String(AnalyticsClient::apiKeyKey), key}},
        {{QLatin1String(AnalyticsClient::hostKey), QStringLiteral("http://127.0.0.evil")},
         {QLatin1String(AnalyticsClient::apiKeyKey), key}},
        {{QLatin1String(AnalyticsClient::hostKey), QStringLiteral("https://user:secret@eu.i.posthog.com")},
         {QLatin1String(AnalyticsClient::apiKeyKey), key}},
    };
    for (const QJsonObject &settings : incomplete) {
        useDeployment(settings);
        EXPECT_FALSE(analytics().uploads()) << QJsonDocument(settings).toJson().toStdString();
    }
    // A host with a path of its own and a slash at the end.
    useDeployment(QJsonObject{{QLatin1String(AnalyticsClient::hostKey), QString(host + QStringLiteral("/ingest/"))},
                              {QLatin1String(AnalyticsClient::apiKeyKey), QLatin1String(PostHogStandIn::apiKey)}});
    EXPECT_EQ(analytics().batchEndpoint().toString(), host + QStringLiteral("/ingest/batch/"));
    useDeployment(QJsonObject{{QLatin1String(AnalyticsClient::hostKey), QStringLiteral("https://eu.i.posthog.com")},
                              {QLatin1String(AnalyticsClient::apiKeyKey), QLatin1String(PostHogStandIn::apiKey)}});
    EXPECT_EQ(analytics().batchEndpoint().toString(), QStringLiteral("https://eu.i.posthog.com/batch/"));
}

TEST_F(ServicesTest, WithoutAProjectTheLogIsSetAsideEachTimeItPassesItsLimit)
{
    useDeployment(smallLimitSetting);
    for (const QString &next : {events::photo, events::share}) {
        logPast(smallLimit);
        const QByteArray full = dataFile(QStringLiteral("analytics.jsonl"));
        AnalyticsHelper::logEvent(next);
        clock().advance(AnalyticsHelper::sendDelaySeconds);
        // The old log keeps exactly what it held, replacing the one set aside before it;
        // the new one begins with the next event.
        EXPECT_EQ(dataFile(QStringLiteral("analytics.1.jsonl")), full);
        EXPECT_EQ(loggedNames(), QStringList{next});
    }
    EXPECT_EQ(QDir(dataDir()).entryList({QStringLiteral("analytics*")}, QDir::Files),
              (QStringList{QStringLiteral("analytics.1.jsonl"), QStringLiteral("analytics.jsonl")}));
}

TEST_F(ServicesTest, ALogThatCannotBeSetAsideKeepsEveryEventAndWarnsOnce)
{
    // Something that cannot be replaced stands where the old log would go.
    ASSERT_TRUE(QDir(dataDir()).mkpath(QStringLiteral("analytics.1.jsonl/in the way")));
    useDeployment(smallLimitSetting);
    LogCapture log(lcServices());
    logPast(smallLimit);
    const qsizetype logged = loggedEvents().size();
    for (int i = 0; i < 3; ++i)
        ServicesClient::shared().analytics()->logEvent(events::share, {});
    EXPECT_EQ(loggedEvents().size(), logged + 3);
    EXPECT_EQ(log.lines().filter(QStringLiteral("could not be set aside")).size(), 1)
        << log.text().toStdString();
}

TEST_F(AnalyticsUploadTest, TheLogIsSetAsideOnlyOnceAllOfItIsUploaded)
{
    const QString rotated = QStringLiteral("analytics.1.jsonl");
    server.script({503});
    useProject(smallLimitSetting);
    analytics().setAnalyticsCollectionEnabled(true);
    logPast(smallLimit);
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds)); // refused

    // Past the limit with events waiting, the log stays whole, across a restart too.
    useProject(smallLimitSetting);
    analytics().setAnalyticsCollectionEnabled(true);
    analytics().logEvent(events::share, {});
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath(rotated)));

    // An event logged while the batch is out waits for the next one, in the same log.
    const int before = finished;
    clock().advance(AnalyticsClient::defaultBatchDelaySeconds);
    analytics().logEvent(events::photo, {});
    ASSERT_TRUE(waitUntil([&] { return finished > before; }));
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath(rotated)));
    const QStringList all = loggedUuids();
    ASSERT_TRUE(uploadAfter(0.0));

    // All of it taken: set aside whole, and the offset starts again.
    EXPECT_EQ(uuidsIn(rotated), all);
    EXPECT_TRUE(loggedUuids().isEmpty());
    EXPECT_EQ(uploadedOffset(), QByteArray("0"));

    AnalyticsHelper::logEvent(events::sessionStart);
    AnalyticsHelper::logEvent(events::startGame);
    handOver();
    ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds));
    EXPECT_TRUE(noRequestAfter(AnalyticsClient::longestRetrySeconds));
    EXPECT_EQ(loggedUuids().size(), 2);
    EXPECT_EQ(server.acknowledgedUuids(), all + loggedUuids());
    EXPECT_EQ(uploadedOffset(), QByteArray::number(logSize()));
    EXPECT_EQ(server.problems(), QStringList());
}

TEST_F(AnalyticsUploadTest, AKillWhileTheLogIsSetAsideNeitherLosesNorResendsEvents)
{
    // A log past the limit, all of it uploaded.
    QByteArray old;
    while (old.size() <= smallLimit) {
        const QJsonObject line{{QStringLiteral("time"), QStringLiteral("2026-01-02T03:04:05.678Z")},
                               {QStringLiteral("name"), events::nextTask},
                               {QStringLiteral("parameters"), QJsonObject{}},
                               {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        old += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    }
    const QDir data(dataDir());
    const QString log = QStringLiteral("analytics.jsonl");
    const QString rotated = QStringLiteral("analytics.1.jsonl");
    // Killed after the offset reached the end, before the rename (the log holds it all); or
    // after the rename, before the offset was set back (the old log does).
    for (const QString &killedWith : {log, rotated}) {
        QFile::remove(data.filePath(log));
        QFile::remove(data.filePath(rotated));
        QFile file(data.filePath(killedWith));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        QFile offset(data.filePath(QStringLiteral("analytics.uploaded")));
        ASSERT_TRUE(offset.open(QIODevice::WriteOnly));
        offset.write(QByteArray::number(old.size()));
        offset.close();

        const qsizetype before = server.requests().size();
        useProject(smallLimitSetting);
        EXPECT_EQ(dataFile(rotated), old) << killedWith.toStdString();
        EXPECT_EQ(uploadedOffset(), QByteArray("0")) << killedWith.toStdString();
        analytics().setAnalyticsCollectionEnabled(true);
        // More than the stale offset is logged before the first upload.
        logPast(old.size());
        const QStringList logged = loggedUuids();
        ASSERT_TRUE(uploadAfter(AnalyticsClient::defaultBatchDelaySeconds)) << killedWith.toStdString();
        ASSERT_EQ(server.requests().size(), before + 1) << killedWith.toStdString();
        EXPECT_EQ(server.requests().last().uuids, logged) << killedWith.toStdString();
    }
    EXPECT_EQ(server.problems(), QStringList());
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

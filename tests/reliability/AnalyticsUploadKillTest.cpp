#include "PostHogStandIn.h"
#include "RealProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

// Lists of uuids and problems read as text when an expectation fails.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vexlo::testing {
namespace {

using namespace std::chrono_literals;

// The real program plays by itself with analytics uploads to a stand-in for a PostHog
// project, two events a batch, and is killed while the server holds a batch unanswered.
// Started again, it must send that batch again with the same uuids, send every event it
// logged before the kill, and never send again an event whose batch the server took.
class AnalyticsUploadKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir().mkpath(dataDir()));
        linkRealBundle(bundleDir(), QStringLiteral("7.1"));

        QFile real(
            QDir(QStringLiteral(VEXLO_RESOURCES)).filePath(QStringLiteral("deployment.json")));
        ASSERT_TRUE(real.open(QIODevice::ReadOnly));
        QJsonObject deployment = QJsonDocument::fromJson(real.readAll()).object();
        deployment.insert(QStringLiteral("posthogHost"), server.host().toString());
        deployment.insert(QStringLiteral("posthogApiKey"), QLatin1String(PostHogStandIn::apiKey));
        deployment.insert(QStringLiteral("analyticsBatchSize"), 2);
        deployment.insert(QStringLiteral("analyticsBatchDelaySeconds"), 0.05);
        const QString path = QDir(bundleDir()).filePath(QStringLiteral("deployment.json"));
        QFile::remove(path); // a link to the game's own
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(deployment).toJson());
        file.close();

        // The player allowed tracking at an earlier launch.
        answerTrackingQuestion(dataDir(), true);
    }

    QString dataDir() const { return temp.filePath(QStringLiteral("data")); }
    QString bundleDir() const { return temp.filePath(QStringLiteral("bundle")); }
    QString logPath() const { return temp.filePath(QStringLiteral("vexlo.log")); }

    // Serves the stand-in and reads the program's output until `done` holds.
    bool runUntil(RealProgram &program, const std::function<bool()> &done,
                  std::chrono::seconds timeout = 60s)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            program.readFor(2ms);
        }
        return true;
    }

    QStringList loggedUuids() const
    {
        QStringList uuids;
        QFile file(QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl")));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    uuids << QJsonDocument::fromJson(line)
                                 .object()
                                 .value(QStringLiteral("uuid"))
                                 .toString();
        return uuids;
    }

    QTemporaryDir temp;
    PostHogStandIn server;
};

TEST_F(AnalyticsUploadKillTest, ABatchCutOffByAKillIsSentAgainAndNoTakenEventTwice)
{
    server.script({200, 200, PostHogStandIn::hold});
    RealProgram first(dataDir(), bundleDir(), logPath());
    ASSERT_TRUE(first.start({QStringLiteral("--autoplay"), QStringLiteral("1000000")}));
    ASSERT_TRUE(runUntil(first, [&] { return server.requests().size() == 3; }))
        << "the stand-in got " << server.requests().size() << " requests\n"
        << first.log().toStdString();
    first.kill();
    first.wait();
    ASSERT_TRUE(first.killedBySigkill()) << first.describeEnd().toStdString();
    // A batch holds what was logged when it left, two at most: one event when the program
    // was slower than the batch delay.
    const QStringList held = server.requests()[2].uuids;
    ASSERT_FALSE(held.isEmpty());
    ASSERT_LE(held.size(), 2);

    const QStringList logged = loggedUuids();
    const QSet<QString> loggedSet(logged.begin(), logged.end());
    EXPECT_EQ(loggedSet.size(), logged.size()) << "a uuid logged twice";
    for (const QString &uuid : server.acknowledgedUuids() + held)
        EXPECT_TRUE(loggedSet.contains(uuid)) << "sent but not in the log: " << uuid.toStdString();

    RealProgram second(dataDir(), bundleDir(), logPath());
    ASSERT_TRUE(second.start({QStringLiteral("--autoplay"), QStringLiteral("1000000")}));
    const auto sentAfterKill = [&] {
        QSet<QString> sent;
        for (qsizetype i = 3; i < server.requests().size(); ++i)
            for (const QString &uuid : server.requests()[i].uuids)
                sent.insert(uuid);
        return sent;
    };
    const auto everyLoggedEventTaken = [&] {
        const QStringList taken = server.acknowledgedUuids();
        return QSet<QString>(taken.begin(), taken.end()).contains(loggedSet);
    };
    ASSERT_TRUE(runUntil(second, everyLoggedEventTaken))
        << "of " << logged.size() << " events logged before the kill, "
        << server.acknowledgedUuids().size() << " were taken\n"
        << second.log().toStdString();
    second.kill();
    second.wait();

    EXPECT_EQ(server.problems(), QStringList());
    const QSet<QString> resent = sentAfterKill();
    for (const QString &uuid : held)
        EXPECT_TRUE(resent.contains(uuid))
            << "the held batch's " << uuid.toStdString() << " was not sent again";
    // No event goes out again once the server has taken its batch; every request names the
    // same installation.
    QSet<QString> taken;
    QSet<QString> ids;
    for (qsizetype i = 0; i < server.requests().size(); ++i) {
        const PostHogStandIn::Request &request = server.requests()[i];
        for (const QString &uuid : request.uuids)
            EXPECT_FALSE(taken.contains(uuid))
                << "request " << i + 1 << " sends again " << uuid.toStdString();
        if (request.status >= 200 && request.status < 300)
            taken.unite(QSet<QString>(request.uuids.begin(), request.uuids.end()));
        for (const QJsonValue &event : request.events)
            ids.insert(event.toObject()
                           .value(QStringLiteral("properties"))
                           .toObject()
                           .value(QStringLiteral("distinct_id"))
                           .toString());
    }
    EXPECT_EQ(ids.size(), 1);
    std::printf("[ upload ] %lld events logged before the kill, %lld requests in all\n",
                static_cast<long long>(logged.size()),
                static_cast<long long>(server.requests().size()));
}

// The tracking answer decides, in the real program too: denied, nothing is kept for upload
// and nothing goes out.
TEST_F(AnalyticsUploadKillTest, WithTrackingDeniedTheRealProgramSendsNothing)
{
    answerTrackingQuestion(dataDir(), false);
    RealProgram program(dataDir(), bundleDir(), logPath());
    ASSERT_TRUE(program.start({QStringLiteral("--autoplay"), QStringLiteral("30")}));
    program.wait();
    ASSERT_TRUE(program.exitedNormally()) << program.describeEnd().toStdString() << '\n'
                                          << program.log().toStdString();
    ASSERT_TRUE(program.lines().contains("playing")) << "the program never played";
    // A request the program made is still waiting to be read here.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(loggedUuids(), QStringList());
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("analytics.id"))));
}

} // namespace
} // namespace vexlo::testing

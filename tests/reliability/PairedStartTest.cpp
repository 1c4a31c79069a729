#include "LoopbackHttpServer.h"
#include "RealProgram.h"
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace vexlo::testing {
namespace {

const QString storeName = QStringLiteral("SingleViewCoreData.sqlite");
const QString settingsName = QStringLiteral("settings.jsonl");
const QString launchCountKey = QStringLiteral("VXLDefaults\u0421ountOpenAppForRateView");
const QString sexKey = QStringLiteral("VXLDefaultsIsSexContentEnabled");
const QString alcoholKey = QStringLiteral("VXLDefaultsIsAlcoholContentEnabled");
const QString languageKey = QStringLiteral("VXLDefaultsSelectedAppTranslate");
// Long enough for a first launch under the sanitizers; a hand-over takes a fraction of it.
constexpr int startTimeoutMs = 20000;

int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A player double-clicks the game's launcher: two copies of the real program start at the
// same moment on one data directory, with the game's own content. One must hand over to the
// other and end with 0; the store must hold the content once, whole; the settings must keep
// what was there and count one launch.
class PairedStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir().mkpath(runtimeDir()));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        full = countBundle(QStringLiteral(VEXLO_RESOURCES));
        ASSERT_FALSE(full.isEmpty());
    }

    QString runtimeDir() const { return temp.filePath(QStringLiteral("runtime")); }

    // The real program offscreen on `dataDir`, in the test's own runtime folder.
    std::unique_ptr<QProcess> start(const QString &dataDir, const QStringList &extra = {})
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        program->setProcessEnvironment(env);
        // VEXLO_PROGRAM runs the test against another build of the program.
        const QString executable = qEnvironmentVariableIsSet("VEXLO_PROGRAM")
                                       ? qEnvironmentVariable("VEXLO_PROGRAM")
                                       : QStringLiteral(VEXLO_EXECUTABLE);
        program->start(executable,
                       QStringList{QStringLiteral("--data-dir"), dataDir,
                                   QStringLiteral("--bundle"), QStringLiteral(VEXLO_RESOURCES)} +
                           extra);
        return program;
    }

    // Waits for a copy started with "--play 0" to have its game on screen, which only the
    // copy that owns the data directory gets to.
    static bool playing(QProcess &program)
    {
        QByteArray output;
        return waitUntil(
            [&] {
                output += program.readAllStandardOutput();
                return output.contains("played");
            },
            startTimeoutMs);
    }

    static bool running(const QProcess &program) { return program.state() != QProcess::NotRunning; }

    static QString describe(QProcess &program)
    {
        return QStringLiteral("%1 with %2; its log:\n%3")
            .arg(program.exitStatus() == QProcess::CrashExit ? QStringLiteral("ended by a signal")
                                                             : QStringLiteral("exited"))
            .arg(program.exitCode())
            .arg(QString::fromUtf8(program.readAllStandardError()));
    }

    static void expectCleanExit(QProcess &program, const char *which)
    {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
            << which << " " << describe(program).toStdString();
        EXPECT_EQ(program.exitCode(), 0) << which << " " << describe(program).toStdString();
    }

    static void terminate(QProcess &program)
    {
        if (running(program))
            ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(startTimeoutMs))
            program.kill();
        program.waitForFinished();
    }

    // Starts two copies at once; the first to end must have handed over, the other is the
    // game, quit as a player would. False when neither ended by itself.
    bool startPair(const QString &dataDir)
    {
        auto a = start(dataDir);
        auto b = start(dataDir);
        const bool oneEnded =
            waitUntil([&] { return !running(*a) || !running(*b); }, startTimeoutMs);
        QProcess &second = running(*a) ? *b : *a;
        QProcess &first = running(*a) ? *a : *b;
        EXPECT_TRUE(oneEnded) << "both copies are still running";
        if (oneEnded)
            expectCleanExit(second, "the second copy");
        terminate(first);
        terminate(second);
        expectCleanExit(first, "the game");
        return oneEnded;
    }

    // The store holds the content once and whole.
    void expectStoreWhole(const QString &dataDir, const QString &when)
    {
        const QString store = QDir(dataDir).filePath(storeName);
        const StoreSnapshot snapshot = inspectStore(store);
        ASSERT_TRUE(snapshot.error.isEmpty())
            << when.toStdString() << ": " << snapshot.error.toStdString();
        EXPECT_EQ(snapshot.integrity, QStringLiteral("ok")) << when.toStdString();
        EXPECT_EQ(snapshot.counts, full)
            << when.toStdString() << ": " << snapshot.counts.toString().toStdString();
        SQLite::Database db(QFile::encodeName(store).toStdString(), SQLite::OPEN_READONLY);
        for (const char *query :
             {"SELECT count(*) FROM (SELECT 1 FROM Pack_text GROUP BY pack_text_id, locale "
              "HAVING count(*) > 1)",
              "SELECT count(*) FROM (SELECT 1 FROM Pack_punish GROUP BY pack_punish_id, locale "
              "HAVING count(*) > 1)"})
            EXPECT_EQ(db.execAndGet(query).getInt(), 0)
                << when.toStdString() << ": packs listed twice (" << query << ")";
    }

    static int sessionStarts(const QString &dataDir)
    {
        QFile log(QDir(dataDir).filePath(QStringLiteral("analytics.jsonl")));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("\"Session_start\"")) : 0;
    }

    // Nothing of the lock or the socket outlives a copy that ended cleanly.
    void expectNothingLeft(const QString &dataDir, const QString &when)
    {
        EXPECT_FALSE(QFile::exists(QDir(dataDir).filePath(QStringLiteral("vexlo.lock"))))
            << when.toStdString();
        EXPECT_TRUE(QDir(runtimeDir()).isEmpty()) << when.toStdString();
    }

    QTemporaryDir temp;
    ContentCounts full;
};

TEST_F(PairedStartTest, TwoCopiesStartedTogetherImportOnceAndLoseNoSetting)
{
    const int pairs = fromEnvironment("VEXLO_PAIRS", 40);
    QString dataDir;
    for (int i = 0; i < pairs; ++i) {
        // Every other pair on a fresh data directory, the rest on the one the pair before
        // left, with settings changed in between as a player would.
        const bool fresh = i % 2 == 0;
        const QString when = QStringLiteral("pair %1 (%2)")
                                 .arg(i + 1)
                                 .arg(fresh ? QStringLiteral("fresh") : QStringLiteral("existing"));
        QHash<QString, QVariant> before;
        if (fresh) {
            dataDir = temp.filePath(QStringLiteral("data %1").arg(i));
        } else {
            UserDefaults settings(QDir(dataDir).filePath(settingsName));
            settings.setBool(sexKey, i % 4 == 1);
            settings.setBool(alcoholKey, i % 4 == 3);
            settings.setString(languageKey,
                               i % 4 == 1 ? QStringLiteral("DE") : QStringLiteral("EN"));
            settings.setInteger(launchCountKey, 100 + i);
            settings.synchronize();
            before = readSettings(settings.filePath()).values;
        }

        const bool handedOver = startPair(dataDir);

        expectStoreWhole(dataDir, when);
        const SettingsSnapshot after = readSettings(QDir(dataDir).filePath(settingsName));
        EXPECT_EQ(after.unreadableLines, 0) << when.toStdString();
        if (fresh) {
            EXPECT_EQ(after.values.value(launchCountKey), QVariant(qint64(1)))
                << when.toStdString();
            EXPECT_EQ(after.values.value(QStringLiteral("VXLDefaultsIsFirstOpen")), QVariant(true))
                << when.toStdString();
            EXPECT_EQ(sessionStarts(dataDir), 1) << when.toStdString();
        } else {
            for (const QString &key : {sexKey, alcoholKey, languageKey})
                EXPECT_EQ(after.values.value(key), before.value(key))
                    << when.toStdString() << ": " << key.toStdString();
            EXPECT_EQ(after.values.value(launchCountKey), QVariant(qint64(100 + i + 1)))
                << when.toStdString() << ": one launch counted";
            EXPECT_EQ(sessionStarts(dataDir), 2) << when.toStdString();
        }
        expectNothingLeft(dataDir, when);
        if (!handedOver || HasFailure())
            break;
    }
}

TEST_F(PairedStartTest, ACopyStartedAfterTheOwnerWasKilledTakesOver)
{
    const QString dataDir = temp.filePath(QStringLiteral("data"));
    // The owner is killed while it plays, leaving its lock file and socket behind.
    auto killed = start(dataDir, {QStringLiteral("--play"), QStringLiteral("0")});
    ASSERT_TRUE(playing(*killed)) << describe(*killed).toStdString();
    killed->kill();
    killed->waitForFinished();
    ASSERT_TRUE(QFile::exists(QDir(dataDir).filePath(QStringLiteral("vexlo.lock"))));

    // The next copy plays, so it owns the directory; a copy after it hands over.
    auto owner = start(dataDir, {QStringLiteral("--play"), QStringLiteral("0")});
    ASSERT_TRUE(playing(*owner)) << describe(*owner).toStdString();
    auto later = start(dataDir);
    EXPECT_TRUE(later->waitForFinished(startTimeoutMs)) << "the later copy is still running";
    expectCleanExit(*later, "the later copy");
    terminate(*later);
    terminate(*owner);
    expectCleanExit(*owner, "the owner");
    expectStoreWhole(dataDir, QStringLiteral("after the take-over"));
    expectNothingLeft(dataDir, QStringLiteral("after the take-over"));
}

} // namespace
} // namespace vexlo::testing

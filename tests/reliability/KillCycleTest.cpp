#include "RealProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace vexlo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Under the sanitizers every launch takes a few times longer; the default run is shorter.
#if defined(__SANITIZE_ADDRESS__)
constexpr int defaultKills = 60;
#else
constexpr int defaultKills = 200;
#endif

int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

const QString storeName = QStringLiteral("SingleViewCoreData.sqlite");
const QString settingsName = QStringLiteral("settings.jsonl");

// What the program said had been saved, and the ticks it was about to flip.
class Expectations
{
public:
    void take(const QList<QByteArray> &lines)
    {
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 4 && f[0] == "tick")
                flipping.insert(f[1] + ' ' + f[2], f[3].toLongLong());
            else if (f.size() == 5 && f[0] == "saved") {
                const QByteArray key = f[2] + ' ' + f[3];
                saved[key] = f[4].toLongLong();
                if (flipping.value(key, -1) == saved[key])
                    flipping.remove(key);
            }
        }
    }
    void clear()
    {
        saved.clear();
        flipping.clear();
    }
    // Every value whose save returned is in the store: a tick as saved (or as it was being
    // flipped to when the program died), a count at least as saved.
    void check(const QString &store, const char *when)
    {
        checks += saved.size();
        for (const auto &[key, value] : saved) {
            const QList<QByteArray> f = key.split(' ');
            const QString entity = QString::fromLatin1(f[0]);
            const bool isPack = entity.startsWith(QLatin1String("Pack_"));
            const std::optional<qint64> stored =
                storedValue(store, entity, f[1].toLongLong(),
                            isPack ? QStringLiteral("is_select") : QStringLiteral("show_count"));
            ASSERT_TRUE(stored.has_value())
                << when << ": the row of " << key.toStdString() << " is gone";
            if (isPack)
                ASSERT_TRUE(*stored == value ||
                            (flipping.contains(key) && *stored == flipping.value(key)))
                    << when << ": tick " << key.toStdString() << " saved as " << value
                    << ", stored " << *stored;
            else
                ASSERT_GE(*stored, value)
                    << when << ": show count " << key.toStdString() << " lost";
        }
    }
    size_t size() const { return saved.size(); }
    size_t checks = 0; // saved values compared with the store, over all checks

private:
    std::map<QByteArray, qint64> saved;
    QHash<QByteArray, qint64> flipping;
};

// Where a kill left the files, as found afterwards.
enum class Found
{
    NoStore,
    NoTables,
    NothingImported,
    PreviousContent,
    ImportedNotMarked,
    Complete
};

const char *describe(Found found)
{
    switch (found) {
    case Found::NoStore:
        return "before the store file existed";
    case Found::NoTables:
        return "before the store had its tables";
    case Found::NothingImported:
        return "during the first import (no rows)";
    case Found::PreviousContent:
        return "during a re-import (the previous version's rows)";
    case Found::ImportedNotMarked:
        return "between the import's commit and its marker";
    case Found::Complete:
        return "after the import";
    }
    return "";
}

enum class Moment
{
    FirstImport,
    Reimport,
    AnywhereInLaunch,
    Play
};

// Runs the real program again and again against one data directory and kills it with
// SIGKILL at a seeded random moment: during the first import (the data directory emptied
// before), during the re-import a new version brings (the bundle's version raised), at any
// moment of a launch, or while it plays by itself. After every kill the files must be
// sound and complete enough for the next launch, and the next launch must reach play.
class KillCycles
{
public:
    KillCycles(
        const QString &root,
        std::function<ContentCounts(const QString &dir, const QString &version, int n)> makeBundle)
        : root(root), makeBundle(std::move(makeBundle))
    {}

    void run(int kills, std::uint32_t seed);

private:
    QString dataDir() const { return QDir(root).filePath(QStringLiteral("data")); }
    QString store() const { return QDir(dataDir()).filePath(storeName); }
    QString bundleDir() const
    {
        return QDir(root).filePath(QStringLiteral("bundle-%1").arg(version));
    }
    QString versionString() const { return QStringLiteral("3.%1").arg(version); }
    QString logPath() const { return QDir(root).filePath(QStringLiteral("vexlo.log")); }
    void newVersion()
    {
        ++version;
        previous = current;
        current = makeBundle(bundleDir(), versionString(), version);
    }
    void calibrate();
    Found checkAfterKill(const char *when);
    // With `running`, the program is still running: it is read on while its settings file
    // catches up.
    void checkComplete(const char *when, RealProgram *running = nullptr);

    QString root;
    std::function<ContentCounts(const QString &, const QString &, int)> makeBundle;
    int version = 0;
    ContentCounts current, previous;
    Expectations expected;
    microseconds firstImportTime{0}, reimportTime{0}, launchTime{0};
};

void KillCycles::calibrate()
{
    // The time from opening the store to the version marker's write, for a first import and
    // for a re-import, and the time of a whole launch up to play.
    for (const bool first : {true, false}) {
        if (first)
            QDir(dataDir()).removeRecursively();
        else
            newVersion();
        QDir().mkpath(dataDir());
        DirectoryWatch watch(dataDir());
        RealProgram program(dataDir(), bundleDir(), logPath());
        ASSERT_TRUE(program.start({QStringLiteral("--autoplay"), QStringLiteral("1")}));
        ASSERT_TRUE(program.waitForFile(watch, storeName, false, 30s))
            << program.log().toStdString();
        const auto opened = RealProgram::Clock::now();
        watch.movedIn(); // the settings written before the store was opened
        ASSERT_TRUE(program.waitForFile(watch, settingsName, true, 30s));
        (first ? firstImportTime : reimportTime) =
            duration_cast<microseconds>(RealProgram::Clock::now() - opened);
        ASSERT_TRUE(
            program.readUntil([](const QByteArray &line) { return line == "playing"; }, 30s));
        launchTime = std::max(launchTime, duration_cast<microseconds>(RealProgram::Clock::now() -
                                                                      program.startedAt()));
        program.wait();
        ASSERT_TRUE(program.exitedNormally())
            << program.describeEnd().toStdString() << ", last output: "
            << program.lines().mid(program.lines().size() - 5).join('\n').toStdString() << '\n'
            << program.log().toStdString();
        checkComplete("calibration");
    }
    std::printf("[ timing ] first import %.1f ms, re-import %.1f ms, launch to play %.1f ms\n",
                firstImportTime.count() / 1000.0, reimportTime.count() / 1000.0,
                launchTime.count() / 1000.0);
}

void KillCycles::checkComplete(const char *when, RealProgram *running)
{
    const StoreSnapshot snapshot = inspectStore(store());
    ASSERT_EQ(snapshot.integrity, QLatin1String("ok")) << when << snapshot.error.toStdString();
    EXPECT_EQ(snapshot.counts, current) << when << ": " << snapshot.counts.toString().toStdString();
    // The settings file is written on a thread of its own, so a running program's marker may
    // reach it a moment after play has begun.
    const QString marker = versionMarkerKey(versionString());
    SettingsSnapshot settings = readSettings(QDir(dataDir()).filePath(settingsName));
    for (const auto until = steady_clock::now() + 5s;
         running && settings.values.value(marker) != QVariant(true) && steady_clock::now() < until;
         settings = readSettings(QDir(dataDir()).filePath(settingsName)))
        running->readFor(10ms);
    EXPECT_EQ(settings.values.value(marker), QVariant(true)) << when;
    EXPECT_EQ(snapshot.contentVersion, versionString()) << when;
}

Found KillCycles::checkAfterKill(const char *when)
{
    Found found = Found::NoStore;
    const SettingsSnapshot settings = readSettings(QDir(dataDir()).filePath(settingsName));
    EXPECT_EQ(settings.unreadableLines, 0) << when << ": the settings file is damaged";
    const bool marked = settings.values.value(versionMarkerKey(versionString())) == QVariant(true);
    EXPECT_TRUE(QDir(dataDir()).entryList({QStringLiteral("*.damaged-*")}).isEmpty())
        << when << ": the store was found damaged and moved aside";

    // The event log: every line a whole JSON object.
    QFile events(QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl")));
    if (events.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : events.readAll().split('\n')) {
            EXPECT_TRUE(line.isEmpty() || QJsonDocument::fromJson(line).isObject())
                << when << ": a broken event line: " << line.left(200).toStdString();
        }
    }

    const QString scratch = QDir(root).filePath(QStringLiteral("inspect"));
    const StoreSnapshot snapshot = inspectStore(store(), scratch);
    if (!snapshot.exists) {
        EXPECT_FALSE(marked) << when << ": marked as imported without a store";
        return found;
    }
    EXPECT_EQ(snapshot.integrity, QLatin1String("ok"))
        << when << ": " << snapshot.error.toStdString();
    if (!snapshot.hasTables) {
        EXPECT_FALSE(marked) << when;
        return Found::NoTables;
    }
    // Two versions of the same content hold the same counts; the store's own name for its
    // version then tells which import it holds.
    const bool storeNamesVersion = snapshot.contentVersion == versionString();
    const bool sameCounts = current == previous && version > 1;
    if (snapshot.counts.isEmpty())
        found = Found::NothingImported;
    else if (snapshot.counts == current && (marked || storeNamesVersion || !sameCounts))
        found = marked ? Found::Complete : Found::ImportedNotMarked;
    else if (snapshot.counts == previous && version > 1)
        found = Found::PreviousContent;
    else
        ADD_FAILURE() << when << ": half an import in the store: "
                      << snapshot.counts.toString().toStdString() << " (a full one holds "
                      << current.toString().toStdString() << ")";
    if (marked) {
        EXPECT_EQ(found, Found::Complete) << when << ": marked as imported, but the store holds "
                                          << snapshot.counts.toString().toStdString();
    }
    // The store names this version exactly when it holds the whole of this version's
    // content: the name goes in with the import's rows, in the same commit.
    EXPECT_EQ(storeNamesVersion, found == Found::Complete || found == Found::ImportedNotMarked)
        << when << ": the store names version "
        << snapshot.contentVersion.value_or(QStringLiteral("(none)")).toStdString() << " and holds "
        << snapshot.counts.toString().toStdString();
    expected.check(QDir(scratch).filePath(storeName), when);
    return found;
}

void KillCycles::run(int kills, std::uint32_t seed)
{
    std::mt19937 random(seed);
    newVersion();
    calibrate();
    if (::testing::Test::HasFatalFailure())
        return;

    std::map<Found, int> found;
    int playKills = 0;
    const auto began = steady_clock::now();
    for (int cycle = 0; cycle < kills; ++cycle) {
        // Every other kill during play, so each kill at a launch is followed by a launch that
        // must reach play; the others in turn at the first import, the re-import and anywhere.
        const Moment moment = cycle % 2 == 1 ? Moment::Play : Moment((cycle / 2) % 3);
        if (moment == Moment::FirstImport) {
            QDir(dataDir()).removeRecursively();
            expected.clear();
        } else if (moment == Moment::Reimport) {
            newVersion();
            expected.clear(); // a new version's import starts every pack and card afresh
        }
        QDir().mkpath(dataDir());
        DirectoryWatch watch(dataDir());
        RealProgram program(dataDir(), bundleDir(), logPath());
        ASSERT_TRUE(program.start({QStringLiteral("--autoplay"), QStringLiteral("1000000")}));
        const std::string when = "kill " + std::to_string(cycle + 1);

        switch (moment) {
        case Moment::FirstImport:
        case Moment::Reimport: {
            // From the moment the store is opened, within the time the import takes.
            const microseconds window =
                (moment == Moment::FirstImport ? firstImportTime : reimportTime) * 3 / 2;
            ASSERT_TRUE(program.waitForFile(watch, storeName, false, 30s))
                << when << ": the store was never opened; " << program.describeEnd().toStdString()
                << program.log().toStdString();
            program.readFor(
                microseconds(std::uniform_int_distribution<long long>(0, window.count())(random)));
            break;
        }
        case Moment::AnywhereInLaunch:
            program.readFor(microseconds(
                std::uniform_int_distribution<long long>(0, launchTime.count())(random)));
            break;
        case Moment::Play: {
            // The launch after a kill reaches play, with the content whole and marked.
            ASSERT_TRUE(
                program.readUntil([](const QByteArray &line) { return line == "playing"; }, 30s))
                << when << ": the program did not reach play; "
                << program.describeEnd().toStdString() << program.log().toStdString();
            checkComplete(when.c_str(), &program);
            program.readFor(milliseconds(std::uniform_int_distribution<int>(0, 500)(random)));
            ++playKills;
            break;
        }
        }
        program.kill();
        program.wait();
        ASSERT_TRUE(program.killedBySigkill())
            << when << ": " << program.describeEnd().toStdString() << '\n'
            << program.log().toStdString();
        expected.take(program.lines());
        ++found[checkAfterKill(when.c_str())];
        if (::testing::Test::HasFailure())
            return;
    }
    const double seconds = duration<double>(steady_clock::now() - began).count();

    // After the last kill the program starts, plays to the end and quits by itself.
    RealProgram last(dataDir(), bundleDir(), logPath());
    ASSERT_TRUE(last.start({QStringLiteral("--autoplay"), QStringLiteral("40")}));
    last.wait();
    ASSERT_TRUE(last.exitedNormally())
        << last.describeEnd().toStdString() << last.log().toStdString();
    expected.take(last.lines());
    checkComplete("after the last run");
    expected.check(store(), "after the last run");

    std::printf("[ kills  ] %d kills in %.1f s (%.0f ms each), %d of them during play; found:\n",
                kills, seconds, kills ? 1000.0 * seconds / kills : 0.0, playKills);
    for (const auto &[where, count] : found)
        std::printf("           %4d  %s\n", count, describe(where));
    std::printf("           %zu comparisons of a saved value with the store, %zu at the end\n",
                expected.checks, expected.size());
    // The schedule must have hit the import itself, or the test proves less than it says.
    if (kills >= 150) {
        EXPECT_GT(found[Found::NothingImported] + found[Found::NoTables], 0);
        EXPECT_GT(found[Found::PreviousContent], 0);
        EXPECT_GT(playKills, 0);
    }
}

class KillCycleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QTemporaryDir temp;
};

// Small generated bundles (a few hundred cards, two sizes in turn) keep every cycle short.
// VEXLO_KILLS sets the number of kills (README: the full run), VEXLO_KILL_SEED the seed.
TEST_F(KillCycleTest, KilledAtAnyMomentTheProgramLosesNothingSavedAndNeverLeavesHalfAnImport)
{
    KillCycles cycles(temp.path(), [](const QString &dir, const QString &version, int n) {
        return writeGeneratedBundle(dir, version, n % 2 ? 240 : 280, n % 2 ? 90 : 110);
    });
    cycles.run(fromEnvironment("VEXLO_KILLS", defaultKills),
               std::uint32_t(fromEnvironment("VEXLO_KILL_SEED", 20240611)));
}

TEST_F(KillCycleTest, TheGamesOwnContentSurvivesKillsToo)
{
    KillCycles cycles(temp.path(), [](const QString &dir, const QString &version, int) {
        return linkRealBundle(dir, version);
    });
    cycles.run(fromEnvironment("VEXLO_REAL_BUNDLE_KILLS", 12),
               std::uint32_t(fromEnvironment("VEXLO_KILL_SEED", 20240611)));
}

} // namespace
} // namespace vexlo::testing

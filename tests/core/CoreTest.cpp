/*
 * Tests the environment's bundle lookups, its scheduler and its shared-instance store through the
 * VexloTest fixture, and then Qt's scheduler on its own. Fixture tests run on a manual clock that
 * moves only when the test calls runPending or advance, so task order and timing can be checked
 * without waiting. putBundleFile and setBundleInfo change what Environment::current().bundle()
 * sees, and relaunch destroys the environment's shared objects. The two QtScheduler tests use Qt's
 * real event loop and threads instead of the manual clock.
 */
#include "VexloTest.h"
#include "core/Bundle.h"
#include "core/Environment.h"
#include "core/Scheduler.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vexlo::testing {
namespace {

// Adds nothing of its own; all setup and teardown come from VexloTest.
class CoreTest : public VexloTest
{
};

TEST_F(CoreTest, BundleFindsResourcesByNameInAnyFolder)
{
    putBundleFile(QStringLiteral("pictures/cards/star.svg"), "<svg/>");
    const Bundle &bundle = Environment::current().bundle();
    // Lookup is by base name and extension, wherever the file sits, so the nested file is found;
    // the extension must also match, which is why png gives an empty path.
    EXPECT_TRUE(bundle.path(QStringLiteral("star"), QStringLiteral("svg")).endsWith(QLatin1String("cards/star.svg")));
    EXPECT_TRUE(bundle.path(QStringLiteral("star"), QStringLiteral("png")).isEmpty());
    EXPECT_TRUE(bundle.path(QStringLiteral("nothing"), QStringLiteral("json")).isEmpty());
}

TEST_F(CoreTest, ShortVersionComesFromTheInfoDictionaryOnlyAsAString)
{
    // The fixture's default info dictionary yields "2.4"; a number under the key, or no key at
    // all, gives an empty optional rather than a converted string.
    EXPECT_EQ(Environment::current().bundle().shortVersion(), QStringLiteral("2.4"));
    setBundleInfo(QJsonObject{{QStringLiteral("CFBundleShortVersionString"), 25}});
    EXPECT_FALSE(Environment::current().bundle().shortVersion().has_value());
    setBundleInfo(QJsonObject{});
    EXPECT_FALSE(Environment::current().bundle().shortVersion().has_value());
}

TEST_F(CoreTest, TheProgramsNameComesFromTheInfoDictionary)
{
    const QString display = QStringLiteral("CFBundleDisplayName");
    const QString name = QStringLiteral("CFBundleName");
    // Display name wins only when it is a non-blank string; blank or non-string values fall back
    // to the bundle name, and a null or missing name falls back to the application name.
    const struct
    {
        QJsonObject info;
        QString shown;
    } cases[] = {
        {{{display, QStringLiteral("Vexlo!")}, {name, QStringLiteral("Vexlo")}},
         QStringLiteral("Vexlo!")},
        {{{display, QStringLiteral("  ")}, {name, QStringLiteral("Vexlo Party")}},
         QStringLiteral("Vexlo Party")},
        {{{display, 7}, {name, QStringLiteral("Vexlo")}}, QStringLiteral("Vexlo")},
        // Nothing usable: the executable's name, never an empty one.
        {{{name, QJsonValue()}}, QCoreApplication::applicationName()},
        {{}, QCoreApplication::applicationName()},
    };
    for (const auto &c : cases) {
        setBundleInfo(c.info);
        // The streamed text labels which case failed.
        EXPECT_EQ(Environment::current().bundle().displayName(), c.shown) << c.shown.toStdString();
    }
    EXPECT_FALSE(QCoreApplication::applicationName().isEmpty());
}

TEST_F(CoreTest, ManualClockRunsTasksInTimeOrderOnlyWhenAdvanced)
{
    std::vector<int> ran;
    Scheduler &scheduler = Environment::current().scheduler();
    // Due at 0.35; the async task below adds another task due at 0.1 after it runs.
    scheduler.after(0.35, [&] { ran.push_back(3); });
    scheduler.async([&] {
        ran.push_back(1);
        scheduler.after(0.1, [&] { ran.push_back(2); });
    });
    // Posting never runs anything, not even async work, until the clock is driven.
    EXPECT_TRUE(ran.empty());
    // Runs only work already due at time zero, so just the async task; its nested after is then
    // due at 0.1.
    clock().runPending();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // Time 0.25 passes the nested task's 0.1 but not 0.35.
    clock().advance(0.25);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    clock().advance(0.1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // Near rather than equal because 0.25 + 0.1 is a floating-point sum.
    EXPECT_NEAR(clock().now(), 0.35, 1e-6);
}

// Work tied to an object is dropped if the object goes first, whether it was put off for a
// while or only to the main queue; a null context is an object already gone.
TEST_F(CoreTest, ATaskTiedToAnObjectRunsOnlyWhileTheObjectLives)
{
    Scheduler &scheduler = Environment::current().scheduler();
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    std::vector<std::string> ran;
    // Builds a task that records its label; the label points at a string literal, so it outlives
    // every task.
    const auto note = [&ran](const char *what) { return [&ran, what] { ran.push_back(what); }; };
    scheduler.after(0.5, kept.get(), note("kept later"));
    scheduler.async(kept.get(), note("kept now"));
    scheduler.after(0.5, gone.get(), note("gone later"));
    scheduler.async(gone.get(), note("gone now"));
    scheduler.async(nullptr, note("no object"));
    // Destroyed before any time passes, so neither of its tasks may run.
    gone.reset();
    clock().advance(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept now"}));
    // Destroyed after the task was posted but before it is due.
    scheduler.after(0.5, kept.get(), note("kept then gone"));
    clock().advance(0.25);
    kept.reset();
    clock().advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept now", "kept later"}));
    // Dropped tasks are removed from the queue, not left waiting forever.
    EXPECT_EQ(clock().pendingCount(), 0u);
}

// Counts live instances so the test can see when the environment destroys its shared object.
struct Counter
{
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() { --alive; }
};

TEST_F(CoreTest, SharedInstancesLiveAsLongAsTheirEnvironment)
{
    Counter &a = Environment::current().shared<Counter>();
    // A second request returns the same object rather than building another.
    EXPECT_EQ(&a, &Environment::current().shared<Counter>());
    EXPECT_EQ(Counter::alive, 1);
    relaunch();
    // Relaunching destroys the shared instance of the old environment.
    EXPECT_EQ(Counter::alive, 0);
}

} // namespace
} // namespace vexlo::testing

// The raster painter splits large fills among the threads of Qt's global pool and waits for
// them; background work that blocks must never sit in that pool.
TEST(QtSchedulerTest, BackgroundWorkLeavesTheGlobalPoolToThePainter)
{
    vexlo::QtScheduler scheduler;
    // At least two tasks, so the test still needs several threads on a single-core machine.
    const int busy = std::max(2, QThread::idealThreadCount());
    QSemaphore started;
    QSemaphore release;
    for (int i = 0; i < busy; ++i)
        scheduler.background([&] {
            started.release();
            release.acquire();
        });
    // Returns only once every task is running at the same time, since each one holds its thread
    // until released.
    started.acquire(busy);
    // All background tasks are blocked on their threads, yet the global pool has no active thread.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    release.release(busy);
    scheduler.waitForBackground();
    // Every permit was consumed, so each task both started and was released exactly once.
    EXPECT_EQ(started.available(), 0);
    EXPECT_EQ(release.available(), 0);
}

// The program's scheduler hands tied work to Qt's event loop, which drops it with its object.
TEST(QtSchedulerTest, ATaskTiedToAnObjectRunsOnlyWhileTheObjectLives)
{
    vexlo::QtScheduler scheduler;
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    int keptRuns = 0;
    int goneRuns = 0;
    scheduler.async(kept.get(), [&] { ++keptRuns; });
    scheduler.after(0.0, kept.get(), [&] { ++keptRuns; });
    scheduler.async(gone.get(), [&] { ++goneRuns; });
    scheduler.after(0.0, gone.get(), [&] { ++goneRuns; });
    scheduler.async(nullptr, [&] { ++goneRuns; });
    gone.reset();
    // Several passes give posted events and zero-delay timers time to fire.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(keptRuns, 2);
    EXPECT_EQ(goneRuns, 0);
}

// What one deal costs: a pick from decks of 1 000, 10 000 and 100 000 statements plus the
// save of its count, beside a bare one-row UPDATE transaction on the same store file.
#include "content/CoreDataManager.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "game/GameDeck.h"
#include "settings/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace vexlo;

namespace {

// A deck screen whose card callbacks do nothing, so each timed deal is only the pick and the save
// of its count; deck errors still reach stderr, where a failing deck shows up in the output.
struct SilentScreen : GameDeckScreen
{
    void showTextCard(CardEntity *) override {}
    void showPunishmentCard(CardEntity *) override {}
    void showError(const QString &message) override
    {
        std::fprintf(stderr, "deck error: %s\n", qPrintable(message));
    }
    void enablePunishButton() override {}
};

// One store with N statements, its deck, and a second connection for the bare commits.
struct Fixture
{
    // Declared first, so it is destroyed last, after the destructor has let go of the deck, the
    // bare connection and the environment that use the store file inside it.
    QTemporaryDir dir;
    SilentScreen screen;
    std::unique_ptr<GameDeck> deck;
    std::unique_ptr<SQLite::Database> bare;
    std::unique_ptr<SQLite::Statement> update;
    int n = 0;
    int nextRow = 0;

    explicit Fixture(int size) : n(size)
    {
        Environment::install(std::make_unique<Environment>(dir.filePath(QStringLiteral("data")),
                                                           QString(), std::make_unique<QtScheduler>(),
                                                           std::make_unique<SystemRandom>()));
        Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
        // Every statement goes to pack 10, the one pack the deck selects; levels alternate, so i =
        // 0 gives level 1 and i = 3 gives level 2.
        for (int i = 0; i < n; ++i) {
            Text *t = Text::create();
            t->setText_id(i);
            t->setPack_id(10);
            t->setLevel(1 + i % 2);
            t->setLocale(QStringLiteral("en"));
            t->setText(QStringLiteral("Never have I ever done thing number %1 at a party").arg(i));
        }
        // The rows are saved before the deck loads them and before the second connection opens the
        // store file, so both see all n of them.
        CoreDataManager::shared().saveContext();
        deck = std::make_unique<GameDeck>(screen);
        deck->selectedTextPacksId = {10};
        deck->loadTexts();

        // The third argument is a busy timeout of 5000 ms: a commit that finds the store's own
        // connection holding the write lock waits up to five seconds instead of failing at once.
        bare = std::make_unique<SQLite::Database>(
            CoreDataManager::shared().storeFilePath().toStdString(), SQLite::OPEN_READWRITE, 5000);
        // The same settings the store itself runs with.
        bare->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
        update = std::make_unique<SQLite::Statement>(
            *bare, "UPDATE Text SET show_count = show_count + 1 WHERE rowid = ?");
    }
    // Tears down in dependency order: the statement before the connection it was prepared on, then
    // the deck, and all of them before the environment is uninstalled.
    ~Fixture()
    {
        update.reset();
        bare.reset();
        deck.reset();
        Environment::install(nullptr);
    }
};

std::unique_ptr<Fixture> current;

// Builds a fixture only when the size changes; the old one is reset before the new one is made,
// because its destructor uninstalls the environment and would otherwise undo the install the new
// fixture has just done.
Fixture &fixture(int n)
{
    if (!current || current->n != n) {
        current.reset();
        current = std::make_unique<Fixture>(n);
    }
    return *current;
}

void BM_DealAndSave(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        f.deck->nextText();
}

void BM_BareCommit(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        f.bare->exec("BEGIN IMMEDIATE");
        // Row ids cycle from 1 to n: with n = 1000, nextRow 0 updates row 1, 999 updates row 1000
        // and 1000 wraps back to row 1.
        f.update->bind(1, int64_t(1 + f.nextRow++ % f.n));
        f.update->exec();
        f.update->reset();
        f.bare->exec("COMMIT");
    }
}

// Runs both benchmarks of one size next to each other, so they see the same disk state.
void registerAll()
{
    for (int n : {1000, 10000, 100000}) {
        // The two run one after the other at each size, so fixture builds each store once for
        // both; nine repetitions with aggregates only hand the reporter the median rows it keeps.
        for (auto [name, fn] : {std::pair{"deal_and_save", &BM_DealAndSave},
                                std::pair{"bare_commit", &BM_BareCommit}})
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(n)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.2);
    }
}

// Keeps the medians to print the ratios at the end.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::pair<std::string, std::string>, double> medians; // (name, size) -> time

    // Keeps only the median aggregate of each benchmark, keyed by function name and the argument
    // as a string, e.g. ("bare_commit", "1000"), which is how main looks it up.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.aggregate_name == "median")
                medians[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Destroys the last fixture and its environment while the Qt application still exists, rather
    // than at static destruction after main returns.
    current.reset();
    for (int n : {1000, 10000, 100000}) {
        const auto deal = reporter.medians.find({"deal_and_save", std::to_string(n)});
        const auto bare = reporter.medians.find({"bare_commit", std::to_string(n)});
        // A size whose runs were filtered out has no medians and prints no ratio; a median deal of
        // 120 µs over a median commit of 40 µs prints 3.000.
        if (deal != reporter.medians.end() && bare != reporter.medians.end())
            std::printf("deal_vs_commit_ratio_%d=%.3f\n", n, deal->second / bare->second);
    }
    benchmark::Shutdown();
    return 0;
}

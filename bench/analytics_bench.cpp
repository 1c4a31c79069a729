// What the analytics hand-over costs the game's interface: deals on the game screen with the
// real content, the real scheduler and event loop (offscreen), each one the main thread's
// work for the card's next button — its event logged, the next statement picked, counted,
// saved and laid on the screen — timed on the main thread. Blocks of deals with analytics
// collection on (every event written to analytics.jsonl by the background queue a second
// later) alternate with blocks with it off; the first deals of each block are left out, while
// the events of the block before are still being handed over.
//     analytics_bench [blocks per mode]
// The last line is analytics_deal_p99_ratio=<on/off>.

#include "OffscreenApplication.h"
#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "core/Environment.h"
#include "game/GameViewController.h"
#include "languages/TranslateHelper.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "services/AnalyticsClient.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace vexlo;

namespace {

constexpr int dealIntervalMs = 50;
constexpr int dealsPerBlock = 60;
// 1.2 s: the hand-overs of the block before have ended.
constexpr int settlingDeals = 24;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(std::clamp(p * double(values.size() - 1), 0.0, double(values.size() - 1)))];
}

struct Samples
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

} // namespace

int main(int argc, char **argv)
{
    vexlo::testing::OffscreenApplication app(argc, argv);
    const int blocksPerMode = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;

    QTemporaryDir temp;
    Environment::install(std::make_unique<Environment>(temp.filePath(QStringLiteral("data")),
                                                       QStringLiteral(VEXLO_RESOURCES),
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    Defaults::setPermissionsAreAllowed(false); // no notification question over the game
    TranslateHelper::shared().loadTranslations();
    if (!CoreDataManager::shared().importContent()) {
        std::fprintf(stderr, "the content could not be imported\n");
        return 1;
    }
    ServicesClient::shared().configure();
    AnalyticsClient *analytics = ServicesClient::shared().analytics();
    if (!analytics) {
        std::fprintf(stderr, "no analytics client\n");
        return 1;
    }

    QList<qint32> textPacks, punishPacks;
    ManagedObjectContext &context = CoreDataManager::shared().mainContext();
    for (const Pack_text *pack : context.fetch<Pack_text>({QStringLiteral("Pack_text"), {}, {}}).objects)
        textPacks << pack->packId();
    for (const Pack_punish *pack : context.fetch<Pack_punish>({QStringLiteral("Pack_punish"), {}, {}}).objects)
        punishPacks << pack->packId();

    Samples on, off;
    {
        Window window;
        auto *navigation = new NavigationController(new ViewController());
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto *game = new GameViewController();
        game->selectedTextPacksId = textPacks;
        game->selectedPunishPacksId = punishPacks;
        navigation->pushViewController(game, false);

        // Block 0 warms up; then odd blocks with collection on, even ones off.
        const int totalDeals = (1 + 2 * blocksPerMode) * dealsPerBlock;
        int deal = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(dealIntervalMs);
        QObject::connect(&timer, &QTimer::timeout, &app, [&] {
            const int block = deal / dealsPerBlock;
            const bool collecting = block % 2 == 1;
            if (deal % dealsPerBlock == 0)
                analytics->setAnalyticsCollectionEnabled(collecting);
            QElapsedTimer wall;
            wall.start();
            const double cpu = threadCpuMs();
            AnalyticsHelper::logEvent(events::nextTask);
            game->nextText();
            const double cpuMs = threadCpuMs() - cpu;
            const double wallMs = double(wall.nsecsElapsed()) / 1e6;
            if (block > 0 && deal % dealsPerBlock >= settlingDeals) {
                Samples &samples = collecting ? on : off;
                samples.wall.push_back(wallMs);
                samples.cpu.push_back(cpuMs);
            }
            if (++deal == totalDeals)
                QTimer::singleShot(2 * 1000, &app, &QCoreApplication::quit);
            if (deal == totalDeals)
                timer.stop();
        });
        timer.start();
        app.exec();
        Environment::current().scheduler().waitForBackground();
    }
    const qint64 logged = QFileInfo(analytics->logFilePath()).size();
    Environment::install(nullptr);

    if (on.wall.empty() || off.wall.empty() || logged <= 0) {
        std::fprintf(stderr, "no deals measured or nothing logged\n");
        return 1;
    }
    std::printf("deals_per_mode=%zu\nanalytics_log_bytes=%lld\n", on.wall.size(), static_cast<long long>(logged));
    std::printf("analytics_on_deal_ms_p50=%.3f\nanalytics_off_deal_ms_p50=%.3f\n", percentile(on.wall, 0.5),
                percentile(off.wall, 0.5));
    std::printf("analytics_on_deal_cpu_ms_p99=%.3f\nanalytics_off_deal_cpu_ms_p99=%.3f\n", percentile(on.cpu, 0.99),
                percentile(off.cpu, 0.99));
    std::printf("analytics_deal_cpu_p99_ratio=%.3f\n", percentile(on.cpu, 0.99) / percentile(off.cpu, 0.99));
    const double onP99 = percentile(on.wall, 0.99), offP99 = percentile(off.wall, 0.99);
    std::printf("analytics_on_deal_ms_p99=%.3f\nanalytics_off_deal_ms_p99=%.3f\n", onP99, offP99);
    std::printf("analytics_deal_p99_ratio=%.3f\n", onP99 / offP99);
    return 0;
}

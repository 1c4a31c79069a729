// The time to paint one frame of the game screen while a statement card slides in, on the
// offscreen platform at a phone's pixel ratio (2 unless QT_SCALE_FACTOR says otherwise), on
// a screen of 3840 x 2160 pixels. Each frame moves the animations by 1/60 s on a clock of the
// bench's own and then paints what changed, as the event loop would; only the paint is timed.
// The baseline is the same frame with a plain, untilted card-sized view moved across the same
// screen instead. The deal (the step that picks the next card and makes it) is timed too, and
// the step in which a card comes to rest and the next one is made ahead (card_make_ahead_*).
// The cards are dealt twice: in a window that shows the phone screen at 1:1, then with the
// window fullscreen, the phone screen at the full height of the screen (the *_4k_* figures).
//     card_frame_bench [cards]
// The last line is card_frame_ms_p99=<ms>.

#include "ManualClock.h"
#include "content/CoreDataManager.h"
#include "content/Text.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "game/CardStage.h"
#include "game/CardTextView.h"
#include "game/GameViewController.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"
#include "settings/Defaults.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "views/SystemFont.h"
#include "views/View.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace vexlo;

namespace {

// Deferred work and Qt's animations on the tests' manual clock, which moves only when the
// bench says so; background work goes off the main thread, as in the program: what the deal
// leaves to the background (the disk's sync of a count) is not the deal's time.
class BenchClock final : public testing::ManualClock
{
public:
    void background(Task task) override { pool.start(std::move(task)); }
    void waitForBackground() override { pool.waitForDone(); }

private:
    QThreadPool pool;
};

constexpr double frame = 1.0 / 60.0;

// Paints what the last step changed: the scene's dirty items become widget updates, and
// the update request repaints the window's dirty region.
int paints = 0;

class PaintCounter final : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall-clock times of the frames painted so far, beside their CPU times.
std::vector<double> *wallTimes = nullptr;

// The main thread's own time for the frame: on a shared machine the wall clock also counts
// other programs' turns on the processor.
double paintFrame()
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    QCoreApplication::processEvents();
    if (wallTimes)
        wallTimes->push_back(double(timer.nsecsElapsed()) / 1e6);
    return threadCpuMs() - cpu;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::clamp(p * double(values.size() - 1), 0.0, double(values.size() - 1)));
    return values[index];
}

void report(const char *name, const std::vector<double> &values)
{
    std::printf("%s_ms_p50=%.3f\n%s_ms_p99=%.3f\n%s_ms_max=%.3f\n", name, percentile(values, 0.5), name,
                percentile(values, 0.99), name, percentile(values, 1.0));
}

// What one run of deals measured.
struct Run
{
    std::vector<double> entering;
    std::vector<double> enteringWall;
    std::vector<double> leaving;
    std::vector<double> prepare;
    std::vector<double> prepareCpu;
    std::vector<double> makeAheadCpu;
    // Times the cards were painted into their tilted pictures, per card dealt.
    double rendersPerCard = 0.0;
};

// Deals `cards` statements, one after the other, as a player who swipes each away at once.
void dealCards(GameViewController *game, BenchClock *bench, int cards, Run &run)
{
    const int rendersBefore = game->cardStage()->cardRenderCount();
    for (int i = 0; i < cards; ++i) {
        game->swipeAction();
        // The card on screen leaves for 0.35 s; then the next one is dealt and enters.
        for (int f = 0; f < 20; ++f) {
            bench->advance(frame);
            run.leaving.push_back(paintFrame());
        }
        QElapsedTimer deal;
        deal.start();
        const double dealCpu = threadCpuMs();
        bench->advance(0.35 - 20 * frame); // the deal: the new card is made, filled and prepared
        run.prepare.push_back(double(deal.nsecsElapsed()) / 1e6);
        run.prepareCpu.push_back(threadCpuMs() - dealCpu);
        paintFrame();
        wallTimes = &run.enteringWall;
        // The longest step between two frames: the one in which the card comes to rest and
        // the next one is made ahead, while nothing moves.
        double longestStep = 0.0;
        for (double t = 0.0; t < 0.35 - 1e-6; t += frame) {
            const double stepCpu = threadCpuMs();
            bench->advance(frame);
            longestStep = std::max(longestStep, threadCpuMs() - stepCpu);
            run.entering.push_back(paintFrame());
        }
        wallTimes = nullptr;
        const double stepCpu = threadCpuMs();
        bench->advance(frame);
        run.makeAheadCpu.push_back(std::max(longestStep, threadCpuMs() - stepCpu));
        paintFrame();
    }
    run.rendersPerCard =
        double(game->cardStage()->cardRenderCount() - rendersBefore) / std::max(1, cards);
}

// One offscreen screen of 3840 x 2160 pixels, for the platform named "offscreen" without
// settings of its own.
void useUhdScreen(const QString &folder)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const QString path = folder + QStringLiteral("/screens.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"screens": [{"name": "uhd", "x": 0, "y": 0, "width": 3840, "height": 2160,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir screens;
    useUhdScreen(screens.path());
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    installSystemFont();
    // Two hundred deals of each kind: the p99 of sixty would be their second-slowest.
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QTemporaryDir temp;
    auto clock = std::make_unique<BenchClock>();
    BenchClock *bench = clock.get();
    Environment::install(std::make_unique<Environment>(temp.filePath(QStringLiteral("data")),
                                                       QStringLiteral(VEXLO_RESOURCES), std::move(clock),
                                                       std::make_unique<SystemRandom>()));
    Device::current().setModel(QStringLiteral("iPhone 14"));
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    NotificationAuthorization::shared().setPrompt([](auto answer) { answer(true); });
    for (int id = 1; id <= 40; ++id) {
        Text *t = Text::create();
        t->setText_id(id);
        t->setPack_id(10);
        t->setLocale(QStringLiteral("en"));
        t->setLevel(1);
        t->setText(QStringLiteral("I have never pretended to be on the phone just to avoid talking to someone (%1).").arg(id));
    }
    CoreDataManager::shared().saveContext();

    Run window;
    Run fullScreen;
    std::vector<double> baseline;
    qreal dpr = 1.0;
    double windowScale = 0.0;
    double fullScreenScale = 0.0;
    QSize screenPixels;
    {
        Window phone;
        auto *navigation = new NavigationController(new ViewController());
        phone.setRootViewController(navigation);
        phone.makeKeyAndVisible();
        auto *game = new GameViewController();
        game->selectedTextPacksId = {10};
        navigation->pushViewController(game, false);
        bench->advance(1.0);
        paintFrame();
        dpr = phone.devicePixelRatio();
        windowScale = phone.host()->scale();
        PaintCounter counter;
        game->cardStage()->viewport()->installEventFilter(&counter);

        dealCards(game, bench, cards, window);

        // The baseline: a plain card-sized view slid across the same screen.
        const QSizeF size = GameViewController::cardSize();
        auto *plain = new View(game);
        plain->setBackgroundColor(Qt::white);
        plain->setCornerRadius(10);
        plain->resize(size.toSize());
        plain->show();
        plain->raise();
        const double top = GameViewController::barHeight() + GameViewController::cardGap();
        for (int i = 0; i < cards; ++i)
            for (int f = 0; f <= 21; ++f) {
                const double x = (screenWidth() + 30.0) + (screenWidth() / 2.0 - size.width() / 2.0 - screenWidth() - 30.0) * f / 21.0;
                plain->move(QPointF(x, top).toPoint());
                baseline.push_back(paintFrame());
            }
        delete plain;

        // The same deals with the window fullscreen: the phone screen at the screen's height.
        phone.host()->toggleFullScreen();
        bench->advance(1.0);
        paintFrame();
        fullScreenScale = phone.host()->scale();
        if (const QScreen *screen = phone.host()->screen())
            screenPixels = screen->geometry().size() * screen->devicePixelRatio();
        dealCards(game, bench, cards, fullScreen);
    }
    Environment::install(nullptr);

    std::printf("device_pixel_ratio=%.1f\ncards=%d\nstage_paints=%d\n", dpr, cards, paints);
    std::printf("screen_pixels=%dx%d\nwindow_scale=%.3f\nfullscreen_scale=%.3f\n",
                screenPixels.width(), screenPixels.height(), windowScale, fullScreenScale);
    std::printf("card_renders_per_card=%.2f\ncard_renders_per_card_4k=%.2f\n",
                window.rendersPerCard, fullScreen.rendersPerCard);
    const std::vector<double> &entering = window.entering;
    if (qEnvironmentVariableIsSet("CARD_BENCH_TRACE")) {
        for (std::size_t i = 0; i < entering.size(); ++i)
            if (entering[i] > 2.0)
                std::printf("slow entering frame %zu (frame %zu of its card): %.3f\n", i, i % 21, entering[i]);
        for (std::size_t i = 0; i < fullScreen.entering.size(); ++i)
            if (fullScreen.entering[i] > 8.0)
                std::printf("slow 4k entering frame %zu (frame %zu of its card): %.3f\n", i, i % 21,
                            fullScreen.entering[i]);
        for (std::size_t i = 0; i < baseline.size(); ++i)
            if (baseline[i] > 2.0)
                std::printf("slow plain frame %zu (frame %zu): %.3f\n", i, i % 22, baseline[i]);
    }
    report("plain_view_frame", baseline);
    report("card_leaving_frame", window.leaving);
    report("card_prepare_cpu", window.prepareCpu);
    report("card_prepare", window.prepare);
    report("card_make_ahead_cpu", window.makeAheadCpu);
    std::printf("card_frame_wall_ms_p50=%.3f\ncard_frame_wall_ms_p99=%.3f\n",
                percentile(window.enteringWall, 0.5), percentile(window.enteringWall, 0.99));
    report("card_leaving_frame_4k", fullScreen.leaving);
    report("card_prepare_cpu_4k", fullScreen.prepareCpu);
    report("card_prepare_4k", fullScreen.prepare);
    report("card_make_ahead_cpu_4k", fullScreen.makeAheadCpu);
    std::printf("card_frame_wall_4k_ms_p50=%.3f\ncard_frame_wall_4k_ms_p99=%.3f\n",
                percentile(fullScreen.enteringWall, 0.5),
                percentile(fullScreen.enteringWall, 0.99));
    report("card_frame_4k", fullScreen.entering);
    const double p99 = percentile(entering, 0.99);
    const double base = percentile(baseline, 0.99);
    std::printf("card_frame_ms_p50=%.3f\ncard_frame_vs_plain_view_p99=%.2f\n", percentile(entering, 0.5),
                base > 0 ? p99 / base : 0.0);
    std::printf("card_frame_ms_p99=%.3f\n", p99);
    return 0;
}

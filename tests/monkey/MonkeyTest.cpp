#include "ScreenTest.h"
#include "app/AppDelegate.h"
#include "content/CoreDataManager.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "core/Logging.h"
#include "game/CardStage.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameViewController.h"
#include "languages/TranslateHelper.h"
#include "menu/MenuViewController.h"
#include "prompts/CommonData.h"
#include "screens/Camera.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "ui/DefaultButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define VEXLO_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLO_MONKEY_SANITIZED 1
#endif
#endif

namespace vexlo::testing {
namespace {

// What the run asks for: VEXLO_MONKEY_EVENTS inputs (taps, swipes, keys, back actions; the
// clock's advances come on top) from the seed VEXLO_MONKEY_SEED.
int eventCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VEXLO_MONKEY_EVENTS", &ok);
    return ok && n > 0 ? n : 100000;
}

std::uint64_t seed()
{
    bool ok = false;
    const qint64 s = qEnvironmentVariable("VEXLO_MONKEY_SEED").toLongLong(&ok);
    return ok ? std::uint64_t(s) : 20261213u;
}

// Every message the program logs passes here: errors (critical, fatal, and the store's
// "Unresolved error") are kept for the invariant check; each distinct warning is printed
// once, so a long run stays readable.
struct LogWatch
{
    static inline QMutex lock;
    static inline QStringList errors;
    static inline std::map<QString, int> repeats;
    static inline QtMessageHandler previous = nullptr;

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // A warning of the store ("Unresolved error", a failed save or fetch) is an error here.
        const bool error = type == QtCriticalMsg || type == QtFatalMsg ||
                           (type == QtWarningMsg && context.category == QByteArrayView(lcContent().categoryName()));
        {
            QMutexLocker locker(&lock);
            if (error)
                errors << message;
            else if (repeats[message]++ > 0)
                return;
        }
        if (previous)
            previous(type, context, message);
    }
};

// The camera picker's camera: it shows a black viewfinder and, on the shutter, delivers a
// small picture on the main queue. No device is opened.
class FakeCamera final : public CameraBackend
{
public:
    bool hasCamera() override { return true; }
    QWidget *start(QWidget *parent, std::function<void(const QImage &)> captured,
                   std::function<void(const QString &)>) override
    {
        deliver = std::move(captured);
        return new QWidget(parent);
    }
    bool capture() override
    {
        if (!deliver)
            return false;
        Environment::current().scheduler().async([deliver = deliver] {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            deliver(picture);
        });
        return true;
    }
    void stop() override { deliver = nullptr; }

private:
    std::function<void(const QImage &)> deliver;
};

CameraBackend *makeFakeCamera()
{
    return new FakeCamera;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    const auto k = std::size_t(std::min<double>(double(values.size()) - 1, share * double(values.size())));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
    return values[k];
}

// What an event cost, in milliseconds.
struct Cost
{
    double wall = 0.0;
    double processor = 0.0;

    Cost &operator|=(const Cost &other)
    {
        wall = std::max(wall, other.wall);
        processor = std::max(processor, other.processor);
        return *this;
    }
};

class Stopwatch
{
public:
    Stopwatch()
    {
        timer.start();
        startProcessor = processorMs();
    }
    Cost elapsed() const { return {double(timer.nsecsElapsed()) / 1e6, processorMs() - startProcessor}; }

private:
    static double processorMs()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    QElapsedTimer timer;
    double startProcessor = 0.0;
};

// The real program (its launch sequence, its window and the storyboard "Main" with the
// built content) played by a monkey on the manual clock: random taps on visible, enabled
// widgets and on the cards, swipes, key presses and back actions, delivered through the
// window as the windowing system would, with random stretches of time between them. After
// every event: the menu is still the root of the stack, no game screen shows more than two
// cards, each statement that came on screen had its count raised by exactly one in the
// store, and nothing was logged as an error. Each event is timed, on the wall clock and in
// the processor time of the whole process (the main thread and the toolkit's painting
// threads): an input with the work it sets off at once (the main queue, posted events,
// painting) and the frame after it, a stretch of time as its longest frame.
class MonkeyTest : public ScreenTest
{
protected:
    enum class Kind
    {
        Tap,
        Swipe,
        Key,
        Back,
        Time
    };

    void SetUp() override
    {
        ScreenTest::SetUp();
        // The built resources in place of the fixture bundle.
        ASSERT_TRUE(QDir(bundleDir()).removeRecursively());
        ASSERT_TRUE(copyTree(QStringLiteral(VEXLO_RESOURCES), bundleDir()));
        relaunch();
        LogWatch::previous = qInstallMessageHandler(&LogWatch::handle);
        TranslateHelper::shared().setPreferredLanguagesSource([] { return QStringList{QStringLiteral("en-US")}; });
        Camera::shared().setAvailableForTesting(true);
        Camera::shared().setBackendFactoryForTesting(&makeFakeCamera);

        delegate = std::make_unique<AppDelegate>();
        delegate->installsCrashReporter = false;
        // The editor's Import and Export would open the desktop's file dialog, which waits
        // for a person: the monkey's dialog is always cancelled.
        delegate->cardSharing().setFileChooser([](const CardSharing::FileRequest &) { return QString(); });
        delegate->launchApplication();
        settle();
        delegate->showMainWindow();
        window = delegate->window();
        ASSERT_NE(window, nullptr);
        navigation = qobject_cast<NavigationController *>(window->rootViewController());
        ASSERT_NE(navigation, nullptr);
        menu = qobject_cast<MenuViewController *>(navigation->rootViewController());
        ASSERT_NE(menu, nullptr);
        QApplication::setActiveWindow(window);
        settle();

        texts = CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects;
        ASSERT_GT(texts.size(), 1000u);
        for (Text *text : texts)
            counts.push_back(text->show_count());
        store = std::make_unique<SQLite::Database>(CoreDataManager::shared().storeFilePath().toStdString(),
                                                   SQLite::OPEN_READONLY);
        storedCount = std::make_unique<SQLite::Statement>(*store, "SELECT show_count FROM Text WHERE rowid = ?");
    }

    void TearDown() override
    {
        storedCount.reset();
        store.reset();
        delete window.data();
        delegate.reset();
        qInstallMessageHandler(LogWatch::previous);
        ScreenTest::TearDown();
    }

    int pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    // The widget that takes input now: a modal dialog over the window, else the window.
    QWidget *inputTarget() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return window;
    }

    // The game screen on top of the stack with nothing over it, if any.
    GameViewController *gameOnTop() const
    {
        if (navigation->isTransitioning() || window->topmostViewController() != navigation ||
            QApplication::activeModalWidget())
            return nullptr;
        return qobject_cast<GameViewController *>(navigation->topViewController());
    }

    // Where a point of a widget inside a card appears in the window, through its card's tilt.
    QPoint windowPointOnCard(GameViewController *game, QWidget *widget, const QPointF &inWidget) const
    {
        CardTextView *card = nullptr;
        for (QWidget *w = widget; w && !card; w = w->parentWidget())
            card = qobject_cast<CardTextView *>(w);
        const QPointF inScene = card->graphicsProxyWidget()->mapToScene(widget->mapTo(card, inWidget));
        return game->cardStage()->viewport()->mapTo(window, game->cardStage()->mapFromScene(inScene));
    }

    // A random visible point of a visible, enabled widget of `top`, mostly one that reacts
    // to a tap; on the game, often the card's next button or the card itself.
    std::optional<QPoint> tapPoint(QWidget *top)
    {
        if (top == window)
            if (GameViewController *game = gameOnTop(); game && chance(0.45)) {
                QList<CardTextView *> cards;
                for (CardTextView *card : game->cardViews())
                    if (!card->isDismissing())
                        cards << card;
                if (!cards.isEmpty()) {
                    CardTextView *card = cards.back();
                    QWidget *part = chance(0.7) && card->nextButton ? static_cast<QWidget *>(card->nextButton.data()) : card;
                    const QPointF inPart(uniform(0.0, part->width()), uniform(0.0, part->height()));
                    const QPoint point = windowPointOnCard(game, part, inPart);
                    if (window->rect().contains(point))
                        return point;
                }
            }
        std::vector<std::pair<QWidget *, QRect>> reacting, all;
        const QRect area = top->rect();
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled() || w->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            const QRect shown = QRect(w->mapTo(top, QPoint(0, 0)), w->size()) & area;
            if (shown.isEmpty())
                continue;
            all.emplace_back(w, shown);
            const bool reacts = qobject_cast<QAbstractButton *>(w) || (w->focusPolicy() & Qt::ClickFocus) ||
                                (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
            if (reacts)
                reacting.emplace_back(w, shown);
        }
        const auto &from = !reacting.empty() && chance(0.8) ? reacting : all;
        if (from.empty())
            return std::nullopt;
        const QRect r = from[std::size_t(pick(int(from.size())))].second;
        return QPoint(r.left() + pick(r.width()), r.top() + pick(r.height()));
    }

    // The back action of the screen on top: its bar's back button or close button when it
    // shows one, else Escape.
    QWidget *backButton() const
    {
        QWidget *top = inputTarget();
        if (top != window)
            return nullptr;
        ViewController *screen = window->topmostViewController();
        if (screen == navigation)
            screen = navigation->topViewController();
        if (screen == menu)
            return nullptr; // the menu's bar has no back button
        for (const char *name : {"leftButton", "closeButton", "cancelButton"})
            for (QWidget *w : screen->findChildren<QWidget *>(QString::fromLatin1(name)))
                if (w->isVisible() && w->isEnabled() && window->rect().contains(w->mapTo(window, w->rect().center())))
                    return w;
        return nullptr;
    }

    // One input, then a frame: no hand makes two inputs within one frame.
    Cost input(Kind kind)
    {
        QWidget *top = inputTarget();
        if (!top->isActiveWindow())
            QApplication::setActiveWindow(top); // the player's hand is on it
        QWindow *handle = top->windowHandle();
        std::optional<Stopwatch> watch;
        switch (kind) {
        case Kind::Tap: {
            const std::optional<QPoint> point = tapPoint(top);
            if (point)
                detail = QStringLiteral("at %1,%2").arg(point->x()).arg(point->y());
            watch.emplace();
            if (point)
                QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, *point);
            break;
        }
        case Kind::Swipe: {
            QPoint from(top->width() / 2, top->height() / 2);
            if (!gameOnTop())
                from.setY(pick(top->height()));
            const int dx = (chance(0.5) ? -1 : 1) * (40 + pick(160));
            const QPoint to(std::clamp(from.x() + dx, 1, top->width() - 1),
                            std::clamp(from.y() + pick(21) - 10, 1, top->height() - 1));
            detail = QStringLiteral("from %1,%2 to %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y());
            watch.emplace();
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(handle, (from + to) / 2);
            QTest::mouseMove(handle, to);
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
            break;
        }
        case Kind::Key: {
            static const Qt::Key keys[] = {Qt::Key_Left,  Qt::Key_Right, Qt::Key_Up,    Qt::Key_Down,
                                           Qt::Key_Tab,   Qt::Key_Tab,   Qt::Key_Enter, Qt::Key_Return,
                                           Qt::Key_Space, Qt::Key_Space, Qt::Key_Escape};
            const Qt::Key key = keys[pick(int(std::size(keys)))];
            const Qt::KeyboardModifiers modifiers =
                key == Qt::Key_Tab && chance(0.3) ? Qt::ShiftModifier : Qt::NoModifier;
            const bool held = chance(0.2);
            detail = QKeySequence(int(key) | int(modifiers)).toString() + (held ? QStringLiteral(" held") : QString());
            watch.emplace();
            if (!held) {
                QTest::keyClick(handle, key, modifiers);
                break;
            }
            // Held down: the press, the system's repeats to whoever has the focus, the release.
            QTest::keyPress(handle, key, modifiers);
            for (int repeat = 0; repeat < 4; ++repeat)
                if (QWidget *focus = QApplication::focusWidget()) {
                    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), true);
                    QApplication::sendEvent(focus, &press);
                }
            QTest::keyRelease(handle, key, modifiers);
            break;
        }
        case Kind::Back: {
            QWidget *button = backButton();
            const QPoint point = button ? button->mapTo(window, button->rect().center()) : QPoint();
            detail = button ? button->objectName() : QStringLiteral("Escape");
            watch.emplace();
            if (button)
                QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, point);
            else
                QTest::keyClick(handle, Qt::Key_Escape);
            break;
        }
        case Kind::Time:
            watch.emplace();
            break;
        }
        // What the event loop runs right after an input: the main queue, posted events
        // (painting among them) and the deletion of what went away.
        clock().runPending();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Cost cost = watch->elapsed();
        watchCards();
        cost |= frameStep(frame);
        return cost;
    }

    // One frame: the clock moves on, the animations step, what falls due runs and the window
    // paints what changed.
    Cost frameStep(double seconds)
    {
        const Stopwatch watch;
        clock().advance(seconds);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Cost cost = watch.elapsed();
        watchCards();
        return cost;
    }

    // A stretch of time, frame by frame: mostly a few frames, sometimes long enough for
    // transitions, the pause between cards and the prompts' delays to run out.
    Cost passTime()
    {
        const double r = uniform(0.0, 1.0);
        const double seconds = r < 0.6 ? (1 + pick(6)) / 60.0 : r < 0.9 ? uniform(0.1, 0.8) : uniform(0.8, 3.0);
        detail = QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
        Cost longest;
        for (double t = 0.0; t < seconds - 1e-9; t += frame)
            longest |= frameStep(std::min(frame, seconds - t));
        return longest;
    }

    // Notes the cards that came on any game screen since the last look (statements lie
    // tilted, punishments straight) and how many lie on each stage.
    void watchCards()
    {
        for (ViewController *screen : navigation->viewControllers())
            if (auto *game = qobject_cast<GameViewController *>(screen);
                game && std::find(games.begin(), games.end(), game) == games.end())
                games.emplace_back(game);
        std::erase_if(games, [](const QPointer<GameViewController> &g) { return g.isNull(); });
        std::erase_if(knownCards, [](const QPointer<CardTextView> &c) { return c.isNull(); });
        for (const QPointer<GameViewController> &game : games) {
            const QList<CardTextView *> cards = game->cardViews();
            mostCards = std::max(mostCards, int(cards.size()));
            for (CardTextView *card : cards) {
                if (std::find(knownCards.begin(), knownCards.end(), card) != knownCards.end())
                    continue;
                knownCards.emplace_back(card);
                if (card->rotation() != 0.0)
                    shownStatements << card->titleLabel->text();
            }
        }
    }

    // The invariants after an event; the first broken one fails the test with the event's
    // number and kind.
    void checkInvariants(int number, Kind kind)
    {
        history << QStringLiteral("%1 %2 %3 -> %4").arg(number).arg(QLatin1String(kindName(kind)), detail, screenName());
        detail.clear();
        if (history.size() > 12)
            history.removeFirst();
        const auto where = [&] {
            return QStringLiteral("after event %1 (%2); the last events:\n").arg(number).arg(QLatin1String(kindName(kind))).toStdString()
                   + history.join(u'\n').toStdString();
        };
        ASSERT_EQ(window->rootViewController(), navigation) << where();
        ASSERT_FALSE(menu.isNull()) << where();
        ASSERT_EQ(navigation->rootViewController(), menu.data()) << where();
        ASSERT_LE(mostCards, 2) << where();

        QStringList raised;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const qint32 now = texts[k]->show_count();
            if (now == counts[k])
                continue;
            ASSERT_EQ(now, counts[k] + 1) << "statement " << texts[k]->rowId() << ' ' << where();
            storedCount->bind(1, static_cast<std::int64_t>(texts[k]->rowId()));
            ASSERT_TRUE(storedCount->executeStep());
            ASSERT_EQ(storedCount->getColumn(0).getInt(), now) << "statement " << texts[k]->rowId() << ' ' << where();
            storedCount->reset();
            counts[k] = now;
            raised << texts[k]->text();
            ++statementsCounted;
        }
        raised.sort();
        shownStatements.sort();
        ASSERT_EQ(raised, shownStatements) << where();
        shownStatements.clear();

        QMutexLocker locker(&LogWatch::lock);
        ASSERT_TRUE(LogWatch::errors.isEmpty()) << LogWatch::errors.join(u'\n').toStdString() << ' ' << where();
    }

    static const char *kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Tap:
            return "tap";
        case Kind::Swipe:
            return "swipe";
        case Kind::Key:
            return "key";
        case Kind::Back:
            return "back";
        case Kind::Time:
            return "time";
        }
        return "";
    }

    // Where the player is, for the tally of screens seen.
    QString screenName() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return QString::fromLatin1(modal->metaObject()->className());
        if (!CommonData::shared().rateView.isNull())
            return QStringLiteral("vexlo::RateAppView");
        ViewController *screen = window->topmostViewController();
        if (screen == navigation)
            screen = navigation->topViewController();
        return QString::fromLatin1(screen ? screen->metaObject()->className() : "none");
    }

    std::unique_ptr<AppDelegate> delegate;
    QPointer<Window> window;
    NavigationController *navigation = nullptr;
    QPointer<MenuViewController> menu;
    std::mt19937_64 rng{seed()};
    static constexpr double frame = 1.0 / 60.0;

    std::vector<Text *> texts;
    std::vector<qint32> counts;
    std::unique_ptr<SQLite::Database> store;
    std::unique_ptr<SQLite::Statement> storedCount;
    std::vector<QPointer<GameViewController>> games;
    std::vector<QPointer<CardTextView>> knownCards;
    QStringList shownStatements;
    // What the last event did, and the last few events, printed when an invariant breaks.
    QString detail;
    QStringList history;
    int mostCards = 0;
    int statementsCounted = 0;
};

TEST_F(MonkeyTest, RandomPlayKeepsEveryInvariant)
{
    const int inputs = eventCount();
    std::printf("monkey: %d inputs from seed %llu\n", inputs, static_cast<unsigned long long>(seed()));
    std::map<Kind, std::vector<Cost>> costs;
    std::map<QString, int> screens;
    std::vector<std::pair<double, QString>> slowest;
    int number = 0;
    for (int done = 0; done < inputs;) {
        Kind kind = Kind::Time;
        if (!chance(0.35)) {
            const int r = pick(100);
            kind = r < 50 ? Kind::Tap : r < 62 ? Kind::Swipe : r < 90 ? Kind::Key : Kind::Back;
            ++done;
        }
        const QString before = screenName();
        const Cost cost = kind == Kind::Time ? passTime() : input(kind);
        costs[kind].push_back(cost);
        ++screens[screenName()];
        if (slowest.size() < 5 || cost.wall > slowest.back().first) {
            slowest.emplace_back(cost.wall, QStringLiteral("%1 %2 on %3").arg(QLatin1String(kindName(kind)), detail, before));
            std::sort(slowest.begin(), slowest.end(), std::greater<>());
            slowest.resize(std::min<std::size_t>(slowest.size(), 5));
        }
        checkInvariants(++number, kind);
        if (HasFatalFailure())
            return;
    }

    std::vector<double> wall, processor;
    for (const auto &[kind, list] : costs) {
        std::vector<double> w, p;
        for (const Cost &c : list) {
            w.push_back(c.wall);
            p.push_back(c.processor);
        }
        wall.insert(wall.end(), w.begin(), w.end());
        processor.insert(processor.end(), p.begin(), p.end());
        std::printf("monkey: %-5s %7zu events: p50 %6.2f ms, p99 %6.2f ms, max %7.2f ms (processor p99 %6.2f ms)\n",
                    kindName(kind), w.size(), percentile(w, 0.5), percentile(w, 0.99),
                    *std::max_element(w.begin(), w.end()), percentile(p, 0.99));
    }
    for (const auto &[ms, what] : slowest)
        std::printf("monkey: slow event: %.2f ms, %s\n", ms, qPrintable(what));
    for (const auto &[name, count] : screens)
        std::printf("monkey: %7d events ended on %s\n", count, qPrintable(name));
    std::printf("monkey: %d statements dealt and counted, %zu links recorded, %d photos saved\n",
                statementsCounted, links().opened.size(),
                int(QDir(tempPath(QStringLiteral("Pictures"))).entryList(QDir::Files).size()));
    const double processorP99 = percentile(processor, 0.99);
    const double longest = *std::max_element(wall.begin(), wall.end());
    std::printf("monkey_event_cpu_ms_p99=%.2f\nmonkey_event_cpu_ms_max=%.2f\n", processorP99,
                *std::max_element(processor.begin(), processor.end()));
    std::printf("monkey_event_ms_p99=%.2f\nmonkey_event_ms_max=%.2f\n", percentile(wall, 0.99), longest);
    std::fflush(stdout);

    // The whole store agrees with what the game holds.
    SQLite::Statement storedCounts(*store, "SELECT rowid, show_count FROM Text");
    std::map<qint64, int> stored;
    while (storedCounts.executeStep())
        stored[storedCounts.getColumn(0).getInt64()] = storedCounts.getColumn(1).getInt();
    for (const Text *text : texts)
        EXPECT_EQ(stored[text->rowId()], text->show_count()) << "statement " << text->rowId();
    // A monkey that never got to play would prove little.
    if (inputs >= 1000) {
        EXPECT_GT(statementsCounted, 0);
    }

#if !defined(VEXLO_MONKEY_SANITIZED) && defined(__OPTIMIZE__)
    // A frame's budget at 60 Hz for nearly every event, and no event that freezes the game.
    // The budget is held against the processor time the game itself spent: on a machine
    // shared with other work the wall clock also counts their turns on the processor, many
    // times over. A freeze shows on the wall clock whatever else runs, waits included.
    EXPECT_LE(processorP99, 16.7);
    EXPECT_LT(longest, 700.0);
#endif
}

} // namespace
} // namespace vexlo::testing

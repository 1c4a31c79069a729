#include "services/AnalyticsHelper.h"
#include "app/AppDelegate.h"
#include "app/Autoplay.h"
#include "app/CardSharing.h"
#include "game/CardTextFit.h"
#include "settings/Defaults.h"
#include "core/Device.h"
#include "core/DeviceProfile.h"
#include "core/Environment.h"
#include "app/HeapWarmer.h"
#include "content/OwnCardEntity.h"
#include "content/OwnCards.h"
#include "core/RandomSource.h"
#include "core/Scheduler.h"
#include "app/ScriptedPlay.h"
#include "services/ServicesClient.h"
#include "app/SingleInstance.h"
#include "views/SystemFont.h"
#include "languages/TranslateHelper.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <latch>
#include <random>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

using namespace vexlo;

namespace {

// Resources sit beside the program in the build tree, or under share/vexlo when installed.
QString findResources(const QString &requested)
{
    if (!requested.isEmpty())
        return requested;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{appDir + QLatin1String("/../share/vexlo/resources"),
                                 appDir + QLatin1String("/../../resources")};
    for (const QString &candidate : candidates)
        if (QDir(candidate).exists(QStringLiteral("Info.json")))
            return QDir(candidate).absolutePath();
    return QStringLiteral(VEXLO_BUILD_RESOURCES);
}

// SIGTERM and SIGINT end the program through the event loop, as closing the window does:
// the handler only writes a byte, the loop reads it and quits.
int signalPipe[2];

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

void quitOnSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// For start-up measurements: prints "first-frame" once the window has painted, then quits.
class FirstFrameProbe : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("first-frame\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen = false;
};

// A later start asked for the window (the desktop's, which shows the phone screen).
// Window managers that keep focus from being taken away may only mark the window as
// wanting attention.
void bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::alert(window);
}

int listDevices()
{
    for (const DeviceProfile &profile : DeviceProfile::all())
        std::printf("%-36s %4d x %-4d points  %.1f in\n", qPrintable(profile.name),
                    profile.screenSize.width(), profile.screenSize.height(), profile.diagonal);
    return 0;
}

// Answers that print and exit need no screen: without a display they run offscreen. An import
// for scripts ("--import-cards FILE" or "--import-cards=FILE") never shows one, so it runs
// offscreen on a desktop too.
void allowPrintingWithoutDisplay(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool noDisplay =
        !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    for (int i = 1; i < argc; ++i) {
        bool windowless = std::strncmp(argv[i], "--import-cards", 14) == 0 &&
                          (argv[i][14] == '\0' || argv[i][14] == '=');
        for (const char *option : {"-h", "--help", "--help-all", "-v", "--version", "--list-devices"})
            windowless = windowless || (noDisplay && std::strcmp(argv[i], option) == 0);
        if (windowless)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// `--import-cards FILE`: the file's new cards go into the store without a window. The data
// directory is held for the few moments it takes, so that no game starts on the store
// meanwhile. While a game runs on it, nothing is written: the game holds the cards in its
// own view of the store and writes their copy beside it, and would not see cards written
// behind its back, or would overwrite them in that copy. The player is told to import there.
int importCardsWithoutWindow(const QString &data, const QString &resources, const QString &file)
{
    QtScheduler lockScheduler;
    SingleInstance instance(data, lockScheduler);
    const SingleInstance::Claim claim = instance.claimWithoutListening();
    Environment::install(std::make_unique<Environment>(QDir(data).absolutePath(), resources,
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    // The interface language as a launch prepares it; a running game has stored it already.
    if (claim != SingleInstance::Claim::Refused && Defaults::selectedAppTranslate().isEmpty())
        TranslateHelper::shared().setLanguageFromDevice();
    else
        TranslateHelper::shared().loadTranslations();

    int result = 0;
    if (claim == SingleInstance::Claim::Refused) {
        printLine(stderr, CardSharing::gameRunningMessage());
        result = CardSharing::exitGameRunning;
    } else {
        if (claim == SingleInstance::Claim::Unprotected)
            std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        ServicesClient::shared().configure();
        const CardTextFit fit;
        CardSharing sharing;
        sharing.setFitCheck(fit.check());
        const CardSharing::Report report = sharing.importWithoutWindow(file);
        printLine(report.exitCode == 0 ? stdout : stderr, report.text);
        result = report.exitCode;
        AnalyticsHelper::flushPendingEvents();
        Environment::current().scheduler().waitForBackground();
    }
    Environment::install(nullptr);
    return result;
}

// `--edit-own-cards N`, for the kill tests: N changes of the player's own cards (add, edit,
// delete, at random), each announced before it starts and reported once its save returned:
//     own adding <kind> <text>            own saved <kind> <id> <text>
//     own updating <kind> <id> <text>     own saved <kind> <id> <text>
//     own deleting <kind> <id>            own deleted <kind> <id>
int editOwnCardsWithoutWindow(const QString &data, const QString &resources, int edits)
{
    QtScheduler lockScheduler;
    SingleInstance instance(data, lockScheduler);
    if (instance.claimWithoutListening() == SingleInstance::Claim::Refused) {
        std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        return CardSharing::exitGameRunning;
    }
    Environment::install(std::make_unique<Environment>(QDir(data).absolutePath(), resources,
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    std::mt19937 random(std::random_device{}());
    const QString run = QString::number(qint64(::getpid()));
    {
        OwnCards own;
        for (int i = 0; i < edits; ++i) {
            const OwnCardKind kind =
                random() % 2 ? OwnCardKind::Statement : OwnCardKind::Punishment;
            const QString kindName = CardFile::kindName(kind);
            const std::vector<OwnCardEntity *> cards = own.cards(kind);
            // Between a handful and a few dozen cards of each kind.
            const unsigned choice = cards.size() < 5    ? 0
                                    : cards.size() > 40 ? 2 + random() % 2
                                                        : random() % 4;
            const QString text = QStringLiteral("Edit %1-%2").arg(run).arg(i);
            const bool adult = random() % 2;
            if (choice <= 1) {
                printLine(stdout, QStringLiteral("own adding %1 %2").arg(kindName, text));
                if (const OwnCardChange change = own.add(kind, text, adult); change.card)
                    printLine(stdout, QStringLiteral("own saved %1 %2 %3")
                                          .arg(kindName)
                                          .arg(change.card->ownId())
                                          .arg(text));
                continue;
            }
            OwnCardEntity *card = cards[random() % cards.size()];
            const qint32 id = card->ownId();
            if (choice == 2) {
                printLine(stdout,
                          QStringLiteral("own updating %1 %2 %3").arg(kindName).arg(id).arg(text));
                if (own.update(card, text, adult) == CardFileError::None)
                    printLine(stdout,
                              QStringLiteral("own saved %1 %2 %3").arg(kindName).arg(id).arg(text));
            } else {
                printLine(stdout, QStringLiteral("own deleting %1 %2").arg(kindName).arg(id));
                if (own.remove(card))
                    printLine(stdout, QStringLiteral("own deleted %1 %2").arg(kindName).arg(id));
            }
        }
    }
    Environment::install(nullptr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Reading the font configuration is the longest single step of a launch. It runs on a
    // second core beside the launch sequence and is ready when the first screen lays out text.
    // The same thread makes ready the memory the launch runs in, in three blocks each given
    // to malloc just before it is needed: the launch sequence's (the store's page cache
    // above all), first and quickly, while the application object is made; then the first
    // screen's, given once the launch sequence is done; then the first frame's (the window's
    // backing store and the painting's own), given once the window is shown.
    HeapWarmer::keepBlocksOnHeap(std::size_t(4) << 20);
    HeapWarmer launchMemory(std::size_t(256) << 10);
    HeapWarmer menuMemory(std::size_t(512) << 10);
    HeapWarmer frameMemory(std::size_t(2) << 20);
    std::latch fontsReady(1);
    std::jthread fontConfiguration([&] {
        launchMemory.warm();
        FcInit();
        fontsReady.count_down();
        menuMemory.warm();
        frameMemory.warm();
    });
    allowPrintingWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexlo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vexlo"));
    QApplication::setApplicationVersion(QStringLiteral(VEXLO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VEXLO_APP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vexlo: a party game for a group around one screen. It deals statement "
                       "cards to read out and punishment cards on demand, least-shown first."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the game's files (store, settings, event "
                                                    "log) in <dir> instead of the usual place."),
                                     QStringLiteral("dir"));
    const QCommandLineOption bundle(QStringLiteral("bundle"),
                                    QStringLiteral("Read content, translations and pictures from "
                                                   "<dir>, a resources folder with its own Info.json."),
                                    QStringLiteral("dir"));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Play on the screen of <model>, e.g. \"iPhone 11\" "
                                                   "(see --list-devices)."),
                                    QStringLiteral("model"));
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                        QStringLiteral("Open the window fullscreen, the phone screen at the "
                                                       "screen's full height (F11 switches)."));
    const QCommandLineOption listDevicesOption(QStringLiteral("list-devices"),
                                               QStringLiteral("List the device models and exit."));
    const QCommandLineOption importCards(
        QStringLiteral("import-cards"),
        QStringLiteral(
            "Add the new cards of the card file <file> to your own packs without opening "
            "the game, print what was added and exit (1 when the file is refused, 3 when "
            "the game is running on the same data directory)."),
        QStringLiteral("file"));
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("A card file (.vexlo-cards) to import: the game opens "
                       "(or the running one comes to the front) and shows "
                       "what the file would add."),
        QStringLiteral("[file]"));
    QCommandLineOption firstFrame(QStringLiteral("exit-after-first-frame"),
                                  QStringLiteral("Quit once the window has painted (for measurements)."));
    firstFrame.setFlags(QCommandLineOption::HiddenFromHelp);
    // For reliability tests: plays <actions> taps by itself and reports each returned save.
    QCommandLineOption autoplay(QStringLiteral("autoplay"), QStringLiteral("Play by itself."),
                                QStringLiteral("actions"));
    autoplay.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption play(QStringLiteral("play"),
                            QStringLiteral("Start a game and deal <n> statements with the card's next "
                                           "button, then print \"played <n> pending <events>\" "
                                           "(for measurements and tests)."),
                            QStringLiteral("n"));
    play.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption editOwnCards(
        QStringLiteral("edit-own-cards"),
        QStringLiteral("Make <n> changes to the own cards without a window, "
                       "reporting each returned save (for kill tests)."),
        QStringLiteral("n"));
    editOwnCards.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({dataDir, bundle, device, fullScreen, listDevicesOption, importCards,
                       firstFrame, autoplay, play, editOwnCards});
    parser.process(app);

    if (parser.isSet(listDevicesOption))
        return listDevices();
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1 || (!positional.isEmpty() && parser.isSet(importCards))) {
        std::fprintf(stderr, "vexlo: unexpected argument '%s' (see --help)\n",
                     qPrintable(positional.last()));
        return 2;
    }
    // Made absolute here: a running copy that is handed the file has another working folder.
    const QString cardFile =
        positional.isEmpty() ? QString() : QFileInfo(positional.first()).absoluteFilePath();
    if (parser.isSet(device) && !DeviceProfile::named(parser.value(device))) {
        std::fprintf(stderr, "vexlo: unknown device model '%s' (see --list-devices)\n",
                     qPrintable(parser.value(device)));
        return 2;
    }
    bool autoplayCountOk = false;
    const int autoplayActions = parser.value(autoplay).toInt(&autoplayCountOk);
    if (parser.isSet(autoplay) && (!autoplayCountOk || autoplayActions < 1)) {
        std::fprintf(stderr, "vexlo: --autoplay takes a number of actions above zero\n");
        return 2;
    }
    bool playCountOk = true;
    const int playCount = parser.isSet(play) ? parser.value(play).toInt(&playCountOk) : 0;
    if (!playCountOk || playCount < 0) {
        std::fprintf(stderr, "vexlo: --play takes a number of statements\n");
        return 2;
    }
    const QString resources = findResources(parser.value(bundle));
    if (!QDir(resources).exists()) {
        std::fprintf(stderr, "vexlo: the resources folder '%s' does not exist\n", qPrintable(resources));
        return 2;
    }
    const QString data = parser.isSet(dataDir) ? parser.value(dataDir) : defaultDataDirectory();
    if (!ensureDirectory(data)) {
        std::fprintf(stderr, "vexlo: cannot create the data directory '%s'\n", qPrintable(data));
        return 2;
    }

    if (parser.isSet(editOwnCards)) {
        bool editsOk = false;
        const int edits = parser.value(editOwnCards).toInt(&editsOk);
        if (!editsOk || edits < 0) {
            std::fprintf(stderr, "vexlo: --edit-own-cards takes a number of changes\n");
            return 2;
        }
        // Cards are measured on the game's card, in its font: the font configuration must be
        // read first, or Qt reads it again beside the thread that is reading it.
        fontsReady.wait();
        return editOwnCardsWithoutWindow(data, resources, edits);
    }
    if (parser.isSet(importCards)) {
        fontsReady.wait();
        return importCardsWithoutWindow(data, resources,
                                        QFileInfo(parser.value(importCards)).absoluteFilePath());
    }

    // One running copy per data directory, decided before the store or the settings are
    // opened: a second start hands over to the first and ends.
    QtScheduler handOverScheduler;
    SingleInstance instance(data, handOverScheduler);
    QList<SingleInstance::Command> handOverCommands{SingleInstance::activateCommand()};
    if (!cardFile.isEmpty())
        handOverCommands.append(SingleInstance::importCardsCommand(cardFile));
    switch (instance.claim(handOverCommands)) {
    case SingleInstance::Claim::Owner:
        if (!instance.isListening())
            std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::Unprotected:
        std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        break;
    case SingleInstance::Claim::NoAnswer:
    case SingleInstance::Claim::Refused:
        std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        return 1;
    }

    Environment::install(std::make_unique<Environment>(QDir(data).absolutePath(), resources,
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    if (parser.isSet(device))
        Device::current().setModel(parser.value(device));
    quitOnSignals(app);
    FirstFrameProbe probe;
    if (parser.isSet(firstFrame))
        app.installEventFilter(&probe);

    int result = 0;
    {
        AppDelegate delegate;
        delegate.startsFullScreen = parser.isSet(fullScreen);
        launchMemory.release();
        delegate.launchApplication();
        menuMemory.release();
        // The window and its first screen are made while the font configuration may still be
        // being read; their text waits for it. The game's typeface goes to every widget that
        // sets none, so that a launch loads one font rather than the desktop's default too.
        delegate.showMainWindow([&fontsReady] {
            fontsReady.wait();
            installSystemFont();
        });
        frameMemory.release();
        QObject::connect(delegate.window(), &QObject::destroyed, &app, &QApplication::quit);
        QObject::connect(&instance, &SingleInstance::activationRequested, delegate.window(),
                         [window = delegate.window()] { bringToFront(window->host()); });
        QObject::connect(&instance, &SingleInstance::importRequested, &delegate,
                         [&delegate](const QString &path) {
                             delegate.cardSharing().importFile(path, delegate.window());
                         });
        // The file the game was opened with, once the first screen shows.
        if (!cardFile.isEmpty())
            QTimer::singleShot(0, &delegate, [&delegate, cardFile] {
                delegate.cardSharing().importFile(cardFile, delegate.window());
            });
        std::unique_ptr<Autoplay> player;
        if (parser.isSet(autoplay))
            player = std::make_unique<Autoplay>(delegate.window(), autoplayActions);
        std::unique_ptr<ScriptedPlay> scriptedPlay;
        if (parser.isSet(play))
            scriptedPlay = std::make_unique<ScriptedPlay>(delegate.window(), playCount);
        result = app.exec();
        scriptedPlay.reset();
        player.reset();
        app.removeEventFilter(&probe);
        // Nothing the player did is lost on the way out: events still in their one-second
        // wait go to the analytics client now, and the background queue is drained.
        AnalyticsHelper::flushPendingEvents();
        Environment::current().scheduler().waitForBackground();
        delete delegate.window();
    }
    Environment::install(nullptr);
    return result;
}

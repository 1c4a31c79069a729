/*
 * Turns the command line into LaunchOptions. allowPrintingWithoutDisplay works on the raw
 * arguments before any application object exists and chooses Qt's offscreen platform for runs that
 * open no window. parse declares the options with QCommandLineParser, checks them one after
 * another and, at the first bad value, prints a reason to standard error and returns nullopt.
 * --list-devices returns before any check, and --edit-own-cards takes precedence over
 * --import-cards when both are given.
 */
#include "app/LaunchOptions.h"

#include "core/DeviceProfile.h"
#include "core/Environment.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace vexlo {

namespace {

// Resources sit beside the program in the build tree, or under share/vexlo when installed.
QString findResources(const QString &requested)
{
    // A bundle given on the command line is taken as it stands; parse checks later that it exists.
    if (!requested.isEmpty())
        return requested;
    const QString appDir = QCoreApplication::applicationDirPath();
    // The installed layout is tried before the build tree, and a folder counts only when it holds
    // Info.json.
    const QStringList candidates{appDir + QLatin1String("/../share/vexlo/resources"),
                                 appDir + QLatin1String("/../../resources")};
    for (const QString &candidate : candidates)
        if (QDir(candidate).exists(QStringLiteral("Info.json")))
            return QDir(candidate).absolutePath();
    // The resources path fixed at build time, used when neither candidate qualifies.
    return QStringLiteral(VEXLO_BUILD_RESOURCES);
}

} // namespace

void allowPrintingWithoutDisplay(int argc, char **argv)
{
    // A platform the user chose is never overridden.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool noDisplay =
        !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    for (int i = 1; i < argc; ++i) {
        // "--import-cards FILE" or "--import-cards=FILE"
        bool windowless = std::strncmp(argv[i], "--import-cards", 14) == 0 &&
                          (argv[i][14] == '\0' || argv[i][14] == '=');
        for (const char *option :
             {"-h", "--help", "--help-all", "-v", "--version", "--list-devices"})
            windowless = windowless || (noDisplay && std::strcmp(argv[i], option) == 0);
        if (windowless)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

std::optional<LaunchOptions> LaunchOptions::parse(QCoreApplication &app)
{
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
    const QCommandLineOption bundle(
        QStringLiteral("bundle"),
        QStringLiteral("Read content, translations and pictures from "
                       "<dir>, a resources folder with its own Info.json."),
        QStringLiteral("dir"));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("Play on the screen of <model>, e.g. \"iPhone 11\" "
                       "(see --list-devices)."),
        QStringLiteral("model"));
    const QCommandLineOption fullScreen(
        QStringLiteral("fullscreen"),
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
    QCommandLineOption firstFrame(
        QStringLiteral("exit-after-first-frame"),
        QStringLiteral("Quit once the window has painted (for measurements)."));
    firstFrame.setFlags(QCommandLineOption::HiddenFromHelp);
    // For reliability tests: plays <actions> taps by itself and reports each returned save.
    QCommandLineOption autoplay(QStringLiteral("autoplay"), QStringLiteral("Play by itself."),
                                QStringLiteral("actions"));
    autoplay.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption play(
        QStringLiteral("play"),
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
    // QCommandLineParser::process prints help, version or errors and exits the process itself.
    parser.process(app);

    LaunchOptions options;
    // Returns before the resources, the data directory or any other option is checked.
    if (parser.isSet(listDevicesOption)) {
        options.mode = Mode::ListDevices;
        return options;
    }
    const QStringList positional = parser.positionalArguments();
    // Refuses more than one card file, or a card file given together with --import-cards; the
    // message names the last one.
    if (positional.size() > 1 || (!positional.isEmpty() && parser.isSet(importCards))) {
        std::fprintf(stderr, "vexlo: unexpected argument '%s' (see --help)\n",
                     qPrintable(positional.last()));
        return std::nullopt;
    }
    if (!positional.isEmpty())
        options.cardFile = QFileInfo(positional.first()).absoluteFilePath();
    // An unknown device name is refused here rather than when the window is made.
    if (parser.isSet(device) && !DeviceProfile::named(parser.value(device))) {
        std::fprintf(stderr, "vexlo: unknown device model '%s' (see --list-devices)\n",
                     qPrintable(parser.value(device)));
        return std::nullopt;
    }
    options.deviceModel = parser.isSet(device) ? parser.value(device) : QString();
    bool autoplayCountOk = false;
    // Read even when the option is unset; the check below applies only when --autoplay is given.
    const int autoplayActions = parser.value(autoplay).toInt(&autoplayCountOk);
    if (parser.isSet(autoplay) && (!autoplayCountOk || autoplayActions < 1)) {
        std::fprintf(stderr, "vexlo: --autoplay takes a number of actions above zero\n");
        return std::nullopt;
    }
    options.autoplayActions = parser.isSet(autoplay) ? autoplayActions : 0;
    // Starts as true so that an unset --play passes; unlike --autoplay, 0 is accepted.
    bool playCountOk = true;
    const int playCount = parser.isSet(play) ? parser.value(play).toInt(&playCountOk) : 0;
    if (!playCountOk || playCount < 0) {
        std::fprintf(stderr, "vexlo: --play takes a number of statements\n");
        return std::nullopt;
    }
    // Left at its default when --play is not given.
    if (parser.isSet(play))
        options.playStatements = playCount;
    options.resources = findResources(parser.value(bundle));
    if (!QDir(options.resources).exists()) {
        std::fprintf(stderr, "vexlo: the resources folder '%s' does not exist\n",
                     qPrintable(options.resources));
        return std::nullopt;
    }
    // The data directory must exist or be creatable, whether the user named it or the default is
    // used.
    options.dataDirectory = parser.isSet(dataDir) ? parser.value(dataDir) : defaultDataDirectory();
    if (!ensureDirectory(options.dataDirectory)) {
        std::fprintf(stderr, "vexlo: cannot create the data directory '%s'\n",
                     qPrintable(options.dataDirectory));
        return std::nullopt;
    }
    options.fullScreen = parser.isSet(fullScreen);
    options.exitAfterFirstFrame = parser.isSet(firstFrame);

    // Zero edits are accepted.
    if (parser.isSet(editOwnCards)) {
        bool editsOk = false;
        options.ownCardEdits = parser.value(editOwnCards).toInt(&editsOk);
        if (!editsOk || options.ownCardEdits < 0) {
            std::fprintf(stderr, "vexlo: --edit-own-cards takes a number of changes\n");
            return std::nullopt;
        }
        options.mode = Mode::EditOwnCards;
    } else if (parser.isSet(importCards)) {
        options.mode = Mode::ImportCards;
        // Replaces any positional card file, which cannot also be present since that combination
        // is refused above.
        options.cardFile = QFileInfo(parser.value(importCards)).absoluteFilePath();
    }
    return options;
}

} // namespace vexlo

#include "app/AppDelegate.h"
#include "app/CardSharing.h"
#include "app/DesktopActivation.h"
#include "app/LaunchOptions.h"
#include "app/PosixSignals.h"
#include "app/SingleInstance.h"
#include "app/StartupSpeedups.h"
#include "app/TestDrivers.h"
#include "app/WindowlessRuns.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "core/RandomSource.h"
#include "core/Scheduler.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"
#include "services/AnalyticsHelper.h"
#include "views/SystemFont.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace vexlo;

namespace {

void nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("vexlo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vexlo"));
    QApplication::setApplicationVersion(QStringLiteral(VEXLO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VEXLO_APP_ID));
}

// One running copy per data directory, decided before the store or the settings are opened:
// a later start hands its window request (with its launcher's token) and the file it was
// opened with to the first and ends. Returns the exit code when this start is to end here.
std::optional<int> claimDataDirectory(SingleInstance &instance, const QString &cardFile,
                                      const QString &launcherToken)
{
    QList<SingleInstance::Command> handOverCommands{SingleInstance::activateCommand(launcherToken)};
    if (!cardFile.isEmpty())
        handOverCommands.append(SingleInstance::importCardsCommand(cardFile));
    switch (instance.claim(handOverCommands)) {
    case SingleInstance::Claim::Owner:
        if (!instance.isListening())
            std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        return std::nullopt;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::Unprotected:
        std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        return std::nullopt;
    case SingleInstance::Claim::NoAnswer:
    case SingleInstance::Claim::Refused:
        std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    StartupSpeedups speedups;
    // Before the application object, which takes it out of the environment on X11.
    const QString launcherToken = DesktopActivation::launcherToken();
    allowPrintingWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    nameApplication();
    const std::optional<LaunchOptions> options = LaunchOptions::parse(app);
    if (!options)
        return 2;

    switch (options->mode) {
    case LaunchOptions::Mode::ListDevices:
        return listDevices();
    case LaunchOptions::Mode::EditOwnCards:
        speedups.waitForFontConfiguration();
        return editOwnCardsWithoutWindow(options->dataDirectory, options->resources,
                                         options->ownCardEdits);
    case LaunchOptions::Mode::ImportCards:
        speedups.waitForFontConfiguration();
        return importCardsWithoutWindow(options->dataDirectory, options->resources,
                                        options->cardFile);
    case LaunchOptions::Mode::Game:
        break;
    }

    QtScheduler handOverScheduler;
    SingleInstance instance(options->dataDirectory, handOverScheduler);
    if (const std::optional<int> exitCode =
            claimDataDirectory(instance, options->cardFile, launcherToken))
        return *exitCode;
    Environment::install(std::make_unique<Environment>(
        QDir(options->dataDirectory).absolutePath(), options->resources,
        std::make_unique<QtScheduler>(), std::make_unique<SystemRandom>()));
    if (!options->deviceModel.isEmpty())
        Device::current().setModel(options->deviceModel);
    quitOnSignals(app);
    TestDrivers testDrivers(app, *options);

    int result = 0;
    {
        AppDelegate delegate;
        delegate.startsFullScreen = options->fullScreen;
        delegate.launchApplication();
        // The window and its first screen are made while the font configuration may still be
        // being read; their text waits for it. The game's typeface goes to every widget that
        // sets none, so that a launch loads one font rather than the desktop's default too.
        delegate.showMainWindow([&speedups] {
            speedups.waitForFontConfiguration();
            installSystemFont();
        });
        Window *window = delegate.window();
        QObject::connect(window, &QObject::destroyed, &app, &QApplication::quit);
        // A later start asked for the window (the desktop's, which shows the phone screen).
        QObject::connect(&instance, &SingleInstance::activationRequested, window,
                         [window](const QString &token) {
                             DesktopActivation::bringToFront(window->host(), token);
                         });
        QObject::connect(&instance, &SingleInstance::importRequested, &delegate,
                         [&delegate](const QString &path) {
                             delegate.cardSharing().importFile(path, delegate.window());
                         });
        // The file the game was opened with, once the first screen shows.
        if (!options->cardFile.isEmpty())
            QTimer::singleShot(0, &delegate, [&delegate, cardFile = options->cardFile] {
                delegate.cardSharing().importFile(cardFile, delegate.window());
            });
        testDrivers.start(window);

        result = app.exec();

        testDrivers.stop();
        // Nothing the player did is lost on the way out: events still in their one-second
        // wait go to the analytics client now, and the background queue is drained.
        AnalyticsHelper::flushPendingEvents();
        Environment::current().scheduler().waitForBackground();
        delete delegate.window();
    }
    Environment::install(nullptr);
    return result;
}

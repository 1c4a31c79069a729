#pragma once

#include <QString>

#include <optional>

class QCoreApplication;

namespace vexlo {

// What the command line asks of this run.
struct LaunchOptions
{
    enum class Mode
    {
        Game,         // the window (the usual run)
        ListDevices,  // --list-devices
        ImportCards,  // --import-cards FILE, without a window
        EditOwnCards, // --edit-own-cards N, without a window (for kill tests)
    };

    Mode mode = Mode::Game;
    QString dataDirectory; // exists
    QString resources;     // exists
    QString deviceModel;   // a known model, or empty for the desktop's window
    bool fullScreen = false;
    // Absolute: a running copy that is handed the file has another working folder. For Game,
    // the file the game was opened with (may be empty); for ImportCards, the file to import.
    QString cardFile;
    int ownCardEdits = 0;

    // The hidden options of a windowed run, for measurements and tests.
    bool exitAfterFirstFrame = false;
    int autoplayActions = 0;           // 0: no autoplay
    std::optional<int> playStatements; // --play N

    // Reads the command line of `app`. --help and --version print and exit here. A mistake is
    // explained on standard error and gives no options: the program then ends with exit code 2.
    // The data directory is made here, so that one that cannot be made is told as a mistake.
    static std::optional<LaunchOptions> parse(QCoreApplication &app);
};

// Before the application object is made: answers that print and exit need no screen, so
// without a display they run offscreen; an import for scripts never shows one and runs
// offscreen on a desktop too.
void allowPrintingWithoutDisplay(int argc, char **argv);

} // namespace vexlo

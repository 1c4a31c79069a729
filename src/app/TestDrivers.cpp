/*
 * Hooks the hidden test options into a windowed run in three steps: the constructor runs before
 * anything paints, start runs once the window shows, and stop runs after the event loop returns.
 * The first-frame probe is an event filter on the whole application.
 */
#include "app/TestDrivers.h"

#include "app/Autoplay.h"
#include "app/LaunchOptions.h"
#include "app/ScriptedPlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace vexlo {

namespace {

// For start-up measurements: prints "first-frame" once the window has painted, then quits.
class FirstFrameProbe : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Reacts to the first paint of any widget, once only.
        if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            seen = true;
            // Queued with a zero delay so that the paint being filtered finishes before the line
            // is printed and the loop quits.
            QTimer::singleShot(0, qApp, [] {
                std::printf("first-frame\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        // Returning false lets the paint reach its widget as usual.
        return false;
    }

private:
    bool seen = false;
};

} // namespace

TestDrivers::TestDrivers(QCoreApplication &application, const LaunchOptions &options)
    : app(&application), autoplayActions(options.autoplayActions),
      playStatements(options.playStatements.value_or(-1))
{
    if (options.exitAfterFirstFrame) {
        firstFrameProbe = std::make_unique<FirstFrameProbe>();
        application.installEventFilter(firstFrameProbe.get());
    }
}

TestDrivers::~TestDrivers()
{
    stop();
}

void TestDrivers::start(Window *window)
{
    if (autoplayActions > 0)
        autoplay = std::make_unique<Autoplay>(window, autoplayActions);
    if (playStatements >= 0)
        scriptedPlay = std::make_unique<ScriptedPlay>(window, playStatements);
}

void TestDrivers::stop()
{
    // The drivers go before the window does.
    scriptedPlay.reset();
    autoplay.reset();
    // The application pointer is guarded and may be gone by now, in which case there is nothing to
    // remove the filter from.
    if (firstFrameProbe && app)
        app->removeEventFilter(firstFrameProbe.get());
    firstFrameProbe.reset();
}

} // namespace vexlo
